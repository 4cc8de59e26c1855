// The log file "quarve.log" in the log folder ([OUTPUTdata] "Target_LOGdir"; the current
// folder when that is empty). Unattended work writes its messages there.
#pragma once

void close_log_file();

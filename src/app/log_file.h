// The log file "quarve.log" in the log folder ([OUTPUTdata] "Target_LOGdir"; the current
// folder when that is empty). Unattended work writes its messages there.
#pragma once

// Text added to the open log file as it is, without a time stamp (a line's end).
void write_log_text(const char* text);
void close_log_file();

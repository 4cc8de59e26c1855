// The log file "quarve.log" in the log folder ([OUTPUTdata] "Target_LOGdir"; the current
// folder when that is empty). Unattended work writes its messages there.
#pragma once

// Opens the log for appending (creating one missing folder level); no message on failure.
// Returns 1 when the log is open afterwards, else 0.
int open_log_file();
// Writes "YYYY/MM/DD hh:mm:ss：" (local time, full-width colon) and the text, with no line
// end. Writes nothing when no log is open.
void write_log_line(const char* text);
void close_log_file();

// The log file "quarve.log" in the log folder ([OUTPUTdata] "Target_LOGdir"; the current
// folder when that is empty). Unattended work writes its messages there. Every record that
// says more than a run's NC path (an alarm, a file not written, a request not carried out)
// is also said on stderr, "quarve: " and the record without its stamp, once its line ends
// or the log is closed; that holds when the log itself cannot be written too. A log that
// cannot be opened, or a write to it that fails (a full disk, a file size limit, an I/O
// error), is said on stderr once ("quarve: PATH - the log file cannot be written: CAUSE")
// and makes the exit status 1 (unless a run's alarm has made it 255). A text of several
// lines is written as one, its inner line ends as " - ".
#pragma once

// Text added to the open log file as it is, without a time stamp (a line's end).
void write_log_text(const char* text);
void close_log_file();
// 1 while open_log_file has been called and close_log_file not yet (whether or not the file
// could be opened): what is written now is kept for stderr.
int log_file_asked();

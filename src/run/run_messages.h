// The bilingual messages of a run end and of the alarms the interpreter reports: a message
// code (an EndReason, or 100 plus NcStatus.error_code) becomes its English or Japanese
// text, shown in a message box or appended to the open log file.
#pragma once

// log 0: a topmost OK box owned by window, body text, caption the English or Japanese
// message (AppState.english_ui). Otherwise "(<NcSourceState.file_line>) - " and the message
// as it is (never read as a format) go to the log's record, with no line end; nothing
// reaches a file while no log is open (the record is still said on stderr, app/log_file.h).
void show_or_log_message(void* window, int log, const char* text, const char* english,
                         const char* japanese);
// The message of a code, shown or logged as show_or_log_message does; a code without a
// message shows and writes nothing. The runs pass the main window, RunState.logging_run,
// NcSelection.path and RunState.end_reason.
void show_run_end_message(void* window, int log, const char* text, int code);

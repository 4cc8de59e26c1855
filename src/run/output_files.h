// Opening the files a run or the log writes.
#pragma once
#include <cstdio>
#include <string>

#include "platform/files.h"

// Opens a file with a stream mode ("r", "w", "rb", "wb", "a"); the stream or null. A read
// goes through input_open, a write or an append through open_in_place: neither waits, and
// both take only a regular file.
std::FILE* open_file(const std::string& path, const char* mode);

// The folder part of a path with its trailing "/" ("" when the path has none).
std::string folder_of(const std::string& path);

// Opens path for appending (append 1) or writing, in place: the log. When that fails and
// the folder is not empty and does not exist, creates the folder (one level) and tries once
// more. When it still fails and show is 1, shows a topmost "Write protect" box captioned
// with the path (write_protect_text). A failed open's errno is kept for last_file_error:
// kNotRegularFile for a device, a pipe or a socket in the file's place (open_in_place).
std::FILE* open_output_file(int append, const std::string& path, const std::string& folder,
                            int show);

// Opens the temporary file of an output that temp_output_commit renames over path once it
// is complete (a report, the required-length file). When the open fails and the folder is
// not empty and does not exist, the folder is made (one level) and the open tried once
// more. An existing file that cannot be written counts as write-protected. With append,
// the old file's bytes are copied first. true, or false with last_file_error set.
bool open_replacing_output(TempOutput& out, const std::string& path, const std::string& folder,
                           int append);

// The text of a "Write protect" box: "Write protect" or "書き込み保護されています" (the
// interface's language), and under it, on a line of its own, the cause of the last failed
// file operation (the system's English text of last_file_error) when there is one.
std::string write_protect_text();
// That cause after ": " for a log line ("" when there is none).
std::string file_cause_suffix();

// A result file of a run that could not be created or written, named as the run names it:
// the replay learns the run's output is missing (NcRequestOutcome.output_failed). A run the
// command line asked for also tells the log: " - Write protect (path)" (the interface's
// language) and file_cause_suffix() on the run's line in a logged run, else on a line of
// its own after the NC path.
// Nothing is shown; a caller that shows a box keeps it.
void note_unwritten_run_file(const std::string& path);

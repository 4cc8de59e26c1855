// Required-length result lines: at every tool change and at the end of a classic run with a
// check in its compute setting, one line for the tool that executed moves since the last
// line, with the protrusion, edge length, tip width or centre height it needed.
#pragma once
#include <string>

// The line of the current tool (stop flag, end reason) into the open required-length file,
// when a check is 1, the run mode is below 4 and a move was seen; then the values and the
// move flag are cleared. Locale-independent numbers.
void write_required_length_lines(int stop, int end_reason);
// The same line as text (with its line end), whatever the checks and the file.
std::string required_length_line(int stop, int end_reason);
// Closes the open required-length file (a write or close that failed is noted as a file
// of the run not written); with show, opens it with the shell when the run's checks and
// mode asked for it and neither a logging run nor the command line forbids it.
void close_required_length_file(int show);

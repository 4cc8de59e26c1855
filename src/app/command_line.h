// The command line: read once at start-up into CommandLineRequest and the file fields of
// the other records; the end rules decide which requests stay and whether the run is a
// batch run.
#pragma once
#include <cstddef>
#include <string>

// Reads the argument text (the command line without the program name). Only "-" starts
// an option; a bare argument is a file classified by its ending. A form that is malformed
// (a file name missing or another option in its place, a list of the wrong length, an
// output kind no save writes) or a request the end rules would drop or that cannot be
// carried out with the others (an edit without its work or output, beside a run, a report
// or another edit; a run or report without NC data; an output that nothing is saved to) is
// kept in CommandLineRequest.refused, and nothing is pending.
void parse_command_line(const std::string& command_line);

// Whether the text asks for batch mode, as parse_command_line decides it, on a scratch run
// that reports nothing; every record is reset afterwards. The program entry asks before the
// start-up, which keeps a batch run off the display.
int command_line_asks_batch(const std::string& command_line);

// A command line with a value outside its range or another refusal (CommandLineRequest.
// refused), an output name that is a folder where the save would write it (a bare name in
// the INI file's work folder), or a basic model named with -K that is not there as the INI
// reader resolved it: the option, the value's range or what is wrong and that nothing is
// carried out, on stderr and, when the command line asks for unattended work (batch mode or
// a run that ends the program), as a line of the log (which is said on stderr, once);
// AppState.exit_code becomes 1. 1 when the command line was refused, else 0 (nothing done).
// The start-up calls it once the INI file has named the log and work folders.
int refuse_out_of_range_command_line();


// An input name that does not exist as written is looked up without regard to case in its
// folder; the name as written when nothing matches.
std::string find_file_any_case(const std::string& name);

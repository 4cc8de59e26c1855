// The verification report of the check results: a template "verify_form.def" whose "$"
// keywords are replaced by values, or a short fixed report in English or Japanese when no
// template is found. Written under a temporary name beside the report and renamed over it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The report's path by "NAMING MODE(VERIFY)": FIXED "verify." and the suffix in the report
// folder; AUTO the NC path with its extension replaced by "_verify." and the suffix.
std::string verify_report_name();
// Writes the report from CheckResults and opens it with the shell unless no_open is
// non-zero. Returns 1 when a report was written, 0 when it could not be (the write-protect
// box was shown, NcRequestOutcome.report_failed set, and for a report the command line
// asked for a log line written: the NC path, " - ", the box's text, the report's path).
// A template that is there but is no regular file is such a failure too: no report, the
// box of "verify_form.def" not found with the cause under it, captioned with its path,
// and the log line the NC path, " - ", that text, the template's path in parentheses and
// ": not a regular file".
int write_verify_report(void* main_window, int no_open);

// Appends every n from first to last whose flag is 1 as "%02d", separated by ","; "None"
// when there is none. Flags beyond count read as 0.
void write_code_list(std::string& out, int first, int last, const uint8_t* flags,
                     size_t count);
// Appends " %02d:%02d:%02d" (hours, minutes, seconds), or " %d:%02d:%02d" from 100 hours.
void write_hms(std::string& out, int seconds);

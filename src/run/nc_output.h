// The optimised NC program and the cutting-monitoring data of the optimised-output run:
// names, number format, the feed choice and the state machine that turns the sub-steps
// into NC blocks (the run calls the operations declared in run/run_interfaces.h).
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

// "OPTNC.NC" (name mode 0), or the NC file's name with everything from its first "." on
// replaced by "." and "OPT-NC SUFFIX" (name mode 1; the whole name, however long).
std::string make_opt_nc_name(int name_mode);
// "CUTDATA.TXT" or "CUTDATA.BIN" by the "CUT-DATA" mode (1, 2 text; 3, 4 binary), or by
// name mode 1 the NC file's name with the TXT or BIN suffix.
std::string make_cut_data_name(int name_mode, int cut_data_mode);

// One coordinate or feed word: v in units of 1 / ControllerDef.unit_count mm; with
// "DECIMAL POINT" YES or NORMAL in mm with the decimals v needs (at least one), else the
// count of units itself. Locale-free.
std::string format_nc_word(const char* prefix, long v);
// A number as "%f" prints it in the "C" locale.
std::string format_fixed6(double v);

// The feed of the sub-step being recorded (class 0 escape, 1 feed block), and the OPT-F
// table's feed for the last removal rate and cut direction.
int choose_output_feed(int output_class);
int lookup_optimised_feed();

// The pending move and the state of the output after the opening or a G92 header.
void reset_nc_output_state();
// Closes both outputs of an abandoned run: their temporary files are removed and the
// files from before stay.
void abandon_nc_outputs();

// Writes n bytes to an output of the run (the optimised program or the cut data); a write
// that fails keeps its cause (errno, EIO when none) in failed, unless an earlier failure's
// cause is kept there already, so that the close reports it.
void write_run_output(std::FILE* f, const void* data, size_t n, int& failed);

// The cutting-monitoring record of a sub-step (after the output feed is chosen).
void write_cut_data_record(int touched, int sub_step);

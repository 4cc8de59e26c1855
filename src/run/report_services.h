// Report and output operations of the runs that the shell calls.
#pragma once
#include <string>

// The optimised NC output's file name: mode 0 "OPTNC.NC"; 1 the NC file's title (at most
// 64 characters) with everything after its first "." replaced by the optimised-output
// suffix, or the title, "." and the suffix when it holds no ".".
std::string make_opt_nc_name(int naming_mode);
// The cutting-data file name: mode 0 "CUTDATA.TXT" for cutting-data modes below 3, else
// "CUTDATA.BIN"; 1 as above with the text or binary suffix.
std::string make_cut_data_name(int naming_mode, int cut_data_mode);
// The recorded brush strokes as an NC program. Interface for now: writes nothing.
void write_paint_path_nc();

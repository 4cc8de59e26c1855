// The NC line source: hands the interpreter one line per call in NcSourceState.line_buffer
// (or, with a read plug-in, one block in ReadPluginPath), from the NC file, a sub-program
// of the pre-loaded text or a sub-program file. Numbers the lines, applies "REPLACE",
// "CODE CHECK" and the optional block skip, and ends every line with exactly one LF.
#pragma once
#include <cstdint>

// 1 when a line (or plug-in block) was delivered; 0 when none was delivered this time: the
// input ended (NcStatus.end_state is then set), a sub-program file ended (the next call
// goes on in the caller), the syntax check rejected the line (NcStatus.error_code 4, 5),
// or the file has run kNcLineRunMax bytes without a line break (error 9).
int fetch_nc_block();
// The next line of a block that spans several lines (a NURBS block): as fetch_nc_block,
// but always read from the input. Neither the re-delivery of a paused line nor the
// "PRE READ" pacing applies, since both hand out a line already parsed again.
int fetch_nc_continuation_line();
// The selected read plug-in's next block into ReadPluginPath; result is non-zero while
// blocks remain (0 as well when the plug-in has no path entry).
void read_plugin_path(int32_t& result);
// The same call for the NC information cells before a run: the motion and end point go to
// NcSourceState.preview_motion and preview_end.
void read_plugin_path_preview(int32_t& result);

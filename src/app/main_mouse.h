// The mouse of the main window: the left button's tools in the view (drags, picks, the NC
// search, the hand tools), the zoom box, the right button's tool menu and basis-point
// dialog, the wheel, and the command panel's cells.
#pragma once
#include <cstdint>

// WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MOUSEWHEEL;
// 1 when the message was one of them (handled; the procedure returns 0), else 0.
int on_main_mouse(void* window, unsigned message, uintptr_t wparam, intptr_t lparam);
// The click action of the pick modes (1 measure, 5 NC search, 8 and 9 watch node).
void pick_work_point(void* window);
// The wheel delta as notches: -120 to 120 one (+1 positive, -1 otherwise), else delta / 120
// toward 0; "REVERSE" negates.
int wheel_notches(int delta, int reverse);
// The NC search after its pick: NcSourceState.search_line's line fetched (built in, or
// through the read plug-in, a parked run's data closed and reopened), shown in the NC
// strip with its blink; "Not Cut" (0) and "-" (none under the cursor, or no such line)
// end it.
void show_searched_nc_line(void* window);
// The NC search's line fetch: line `line` of the file without its final LF or CR LF, at
// most 256 bytes a line; 0 when the file cannot be read or is shorter. byte_offset is the
// sum of the lengths of the lines before it.
int fetch_nc_line(const char* path, int line, char* out, int out_size, long& byte_offset);

// The grid node under the cursor: the cursor read into PickState.cursor, its point on the
// view plane into PickState.view_plane_point; 1 with the node's column and row when one
// was found, 0 (column -1) when none or when PickState.skip_next_pick was set (cleared).
int pick_node_under_cursor(void* window, int& col, int& row);

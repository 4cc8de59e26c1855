// What the engine asks of the layers above it: the view's projection, tool display, centre
// and screen points, the progress display, the log and the shell's part in long work.
// Declared here, defined by view/ and app/; each is safe without a window (in batch mode and
// in tests it draws nothing). The nodes a cut changes reach the view through the cut
// context's sink (records/engine_cut.h), not through these.
#pragma once
#include <cstdint>

#include "records/config_tools.h"

// Screen position of a point (grid coordinates relative to the grid origin, z). The view's
// cut sink calls it from every band of a split cut at once: it must write nothing but its
// two targets (reentrant).
void project_point(double x, double y, double z, int16_t* screen_x, int16_t* screen_y);

// The tool display of the current tool: the tool-top colour in use with its pen, and the
// tool's outline.
void refresh_tool_display();
// The tool outline's arrays (nothing in batch mode).
void alloc_tool_outline();
void center_view_on_work();
// The eye distance of the view for a new work (after center_view_on_work).
void fit_view_eye_distance();
// The work origin moved by (moved_x, moved_y): the view's centre, held relative to the
// origin, moves back by as much.
void shift_view_center_for_origin(double moved_x, double moved_y);
void compute_mesh_step(int full);
// The view's screen points of the grid's nodes (two 16-bit entries per node), had and
// released with the grid's layers: 0 when the memory cannot be had; the bytes held.
int alloc_node_screen_cache(uint64_t nodes);
void release_node_screen_cache();
uint64_t node_screen_cache_bytes();

// Writes "YYYY/MM/DD hh:mm:ss：" (local time, full-width colon) and the text, with no line
// end, beginning a record of the log. Writes nothing when no log is open.
void write_log_line(const char* text);

// The general progress display (defined by the view): one step, and a refresh.
void step_progress();
void update_progress(int unused);
// The message pump of long work (defined by app/; also declared in run/outbound.h): does
// nothing unless the pump is enabled.
int pump_messages();
// Long work on the grid (the grid offset), defined by app/: while it runs, the commands
// the pump takes are kept for later (keep 1 at its start, 0 at its end); the escape key
// stops it (never in batch mode); its memory running out is told (the log in batch mode,
// else a box).
void keep_commands_during_long_work(int keep);
int long_work_escape_pressed();
void report_long_work_memory_over();

// What the engine asks of the layers above it: the view's projection and tool outline, and
// the log. Declared here, defined by view/ and app/; each is safe without a window (in batch
// mode and in tests it draws nothing).
#pragma once
#include <cstdint>

#include "records/config_tools.h"

// Screen position of a point (grid coordinates relative to the grid origin, z). The
// cutting workers call it at the same time for their own nodes: it must write nothing but
// its two targets (reentrant).
void project_point(double x, double y, double z, int16_t* screen_x, int16_t* screen_y);
void build_tool_outline(ArborRecord arbor);

// Deletes and recreates the tool-top pen (solid, width 1) in ColorTable's tool-top colour
// in use.
void recreate_tool_top_pen();
void alloc_tool_outline();
void center_view_on_work();
void compute_mesh_step(int full);

// Writes "YYYY/MM/DD hh:mm:ss：" (local time, full-width colon) and the text, with no line
// end. Writes nothing when no log is open.
void write_log_line(const char* text);

// The general progress display (defined by the view): one step, and a refresh.
void step_progress();
void update_progress(int unused);
// The message pump of long work (defined by app/; also declared in run/outbound.h).
int pump_messages();

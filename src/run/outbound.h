// What the runs ask of the layers above them: the drawing of the work, the tool and the
// panel cells, the progress display, the cursor, the menus and dialogs of the shell, the
// message pump and the log. Declared here, defined by view/ and app/; each is safe without
// a window (in batch mode and in tests nothing is drawn).
#pragma once
#include <cstdint>
#include <string>

#include "nc/outbound.h"
#include "records/config_tools.h"
#include "records/engine_cut.h"

// Display name of a tool in the interface language (AppState.english_ui): "No Tool" for an
// undefined record, else its name, else the name of its type (the oval by its corner
// centre offset against half the diameter).
void tool_type_name(ToolRecord tool, std::string& out);

// The view's sink for the nodes the runs' cuts change (CutContext.sink): their screen
// points in NodeScreenCache and the area to repaint, DirtyRect; in batch mode only the area.
const CutNodeSink* cut_node_sink();
void project_work_grid();
void draw_work_surface(int nx, int ny, int node_count, int last_col, int last_row);
void repaint_work_region(void* memory_dc, int with_tool);
void begin_screen_dc(void* main_window);
void end_screen_dc(void* main_window);
void redraw_tool(void* window_dc, void* memory_dc, const double position[3]);
void project_tool_outline(const double position[3]);
void draw_tool(void* dc);
void draw_move_path(void* pen1, void* pen2, void* pen3);
// The path a result run (mode 3) drew, kept for its end: drawn again on the screen context
// in use (over the redrawn result), and forgotten at the start of every run (until then a
// redraw of the same work may draw it again, view/result_path.h).
void draw_result_path();
void forget_result_path();
void draw_position_cells(int n);
void draw_nc_info_cells();
void draw_command_panel();
void draw_stop_mode_cells();
void draw_axis_gizmo(void* dc);
// The view rectangle filled with the background brush on the screen context in use
// (between begin_screen_dc and end_screen_dc); nothing without one.
void fill_view_background();
void update_visible_mesh_range();
void set_cursor(void* cursor);
void set_mode_cursor();

// The progress of a pass over the NC program is declared in nc/outbound.h.
int get_progress();
// The progress display of a pass over a file (the STL passes): its total the file's size,
// the pass adding the bytes it consumes (add_progress); closed by close_progress_window.
void open_file_progress(void* owner, const char* path, const char* title_ja,
                        const char* title_en);
// The general progress display over count steps (kind 1), titled in both languages; and
// its close (view/progress_window.h).
void open_progress_window(void* owner, int kind, int count, const char* file_name,
                          const char* title_ja, const char* title_en);
void close_progress_window();

// Interfaces of the shell (app/): the editor start, the main window's title and menus, the
// cursor and the run's dialogs.
void shell_open_with_args(void* window, const std::string& program,
                          const std::string& argument);
void update_window_title(void* main_window);
void update_menu_checks(void* main_menu);
void disable_menus_for_run(void* main_window, void* main_menu);
void enable_menus_after_run(void* main_window, void* main_menu);
int restore_cursor(void* main_window, uintptr_t timer_id);
intptr_t block_skip_dialog_proc(void* dialog, unsigned message, uintptr_t wparam,
                                intptr_t lparam);
intptr_t optimize_nc_dialog_proc(void* dialog, unsigned message, uintptr_t wparam,
                                 intptr_t lparam);

// Returns at once while AppState.pump_enabled is 0 or 3000 ms have not passed since the
// last turn; otherwise takes one waiting message (never dispatching a timer message).
// Returns 1 when it took its turn, else 0.
int pump_messages();
// Exit, or the main window's close, while a run is going (or a simulator plug-in's run
// keeps the commands): the run is asked to stop as the escape key stops it
// (RunControl.exit_requested), and one WM_CLOSE of window is kept for the main loop, which
// closes the window once the run has ended, so that nothing the run draws on goes while it
// can still draw; a going classic or fast run has the window hidden at once. The run's
// result files are written but not opened. False, with nothing done, when no run is going.
bool close_after_run(void* window);

// Opens the log for appending (creating one missing folder level); no box on failure, but
// stderr says once that it cannot be written and the exit status becomes 1. Returns 1 when
// the log is open afterwards, else 0. What is written until close_log_file is also kept
// for stderr, where a record that says more than the NC path is told.
int open_log_file();
void close_log_file();
// Text added to the log's record as it is, without a time stamp (a line end ends the
// record); nothing reaches the file when it could not be opened.
void write_log_text(const char* text);

// The view angles and the fit of the work into the view (a new work).
void update_view_rotation();
void fit_view_to_work();

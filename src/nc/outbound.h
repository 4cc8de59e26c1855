// What the interpreter asks of the layers above it: the progress display, the tool window
// and the external editor. Declared here, defined by view/ and app/; each is safe without a
// window.
#pragma once

void add_progress(int n);
// Progress of a pass over the NC program (the runs and the whole-program check).
void open_progress_for_run(void* main_window, const char* nc_path, const char* caption_ja,
                           const char* caption_en);
void update_progress_for_run(int unused);
void close_progress_for_run();

// Repaints the tool window when it is shown.
void repaint_tool_window();
void editor_jump_to_line(int editor_kind, int line, int progress);
void editor_follow_line(int editor_kind, int line);

// Closes an interference report and "alarm.txt" still open from an earlier run (run/).
void close_reports_quietly();

// What the interpreter asks of the layers above it: the progress display, the tool window
// and the external editor. Declared here, defined by view/ and app/; each is safe without a
// window.
#pragma once

void add_progress(int n);

// Repaints the tool window when it is shown.
void repaint_tool_window();
void editor_jump_to_line(int editor_kind, int line, int progress);
void editor_follow_line(int editor_kind, int line);

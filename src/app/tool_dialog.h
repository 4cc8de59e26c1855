// The tool display dialog (kDialogToolDisplay): its layout, the magazine's turning by
// clicks, the wheel and the held turn cells (timer 5), the spindle change in the middle pot,
// and the "1-st", "Editor" and "Change" buttons. Its drawing is view/tool_display.h.
#pragma once
#include <cstdint>

// The timer id of the held turn cells.
constexpr uintptr_t kToolDialogTimer = 5;

// Creates the modeless dialog beside the main window and shows it without activation;
// null when it cannot be made.
void* create_tool_display_window(void* main_window);
intptr_t tool_display_dialog_proc(void* dialog, unsigned message, uintptr_t wparam,
                                  intptr_t lparam);
// The layout of a client rectangle into ToolWindowLayout (silhouette mode 0).
void compute_tool_window_layout(int left, int top, int right, int bottom);

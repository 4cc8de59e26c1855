// The progress display of long operations. Outside batch mode a modeless dialog (template
// kDialogProgress, which the shell registers at start-up) at the view's top left shows a
// bar of thousandths and the percentage; in batch mode the owner's title shows
// "<base>:<percentage>", changed about once every 700 ms. The callers test [Define]
// "PROGRESS BAR" themselves; nothing here does. add_progress (nc/outbound.h) and
// get_progress (run/outbound.h) belong here too.
#pragma once
#include <cstdint>

// Totals by kind: 1 max(count, 1); 2 the selected read plug-in's total for the file, at
// least 1; 1000 the pre-loaded main program's length; any other the file's size in bytes
// (saturated at 0xFFFFFFFF, which is also the total of a file that cannot be opened).
constexpr int kProgressCount = 1, kProgressPlugin = 2, kProgressPreloaded = 1000,
              kProgressFileSize = 0;

// Starts a display with the counter at 0. A dialog still open from before is destroyed.
void open_progress_window(void* owner, int kind, int count, const char* file_name,
                          const char* title_ja, const char* title_en);
// Moves the dialog back to the view's top left corner and shows it (the owner moved or
// was resized); nothing in batch mode or without a dialog.
void place_progress_window(void* owner);
// counter += 1, from any thread (relaxed).
void step_progress();
// Shows the counter: the dialog's bar and text, or the batch title.
void update_progress(int unused);
// Destroys the dialog; in batch mode the title keeps its last text.
void close_progress_window();
// Command 1 refreshes the bar and the text from the counter, command 2 ends the dialog.
intptr_t progress_dialog_proc(void* dialog, unsigned message, uintptr_t wparam,
                              intptr_t lparam);

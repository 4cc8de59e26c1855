// The main window's geometry, paint, drops and the timers these arm: WM_MOVE and WM_SIZE
// dock the companion windows and keep the view rectangle; WM_PAINT paints and starts the
// command-line replay once; WM_DROPFILES routes dropped files to the menu commands; timer 6
// repaints once a burst of resizes is over, timer 7 starts the command-line replay.
#pragma once
#include <cstdint>

constexpr uintptr_t kTimerResizeRepaint = 6;
constexpr uintptr_t kTimerCommandLine = 7;

// A docked companion window's corner (x, y) for its frame of width by height, moved inside
// the desktop where the main window reaches beyond it: the whole companion, its buttons
// too, stays in sight.
void keep_companion_on_desktop(int width, int height, int& x, int& y);

intptr_t on_main_move(void* window);
intptr_t on_main_size(void* window);
intptr_t on_main_paint(void* window);
intptr_t on_main_drop(void* window, uintptr_t drop);
// Timers 6 and 7; 1 when the id was one of them.
int on_geometry_timer(void* window, uintptr_t id);
// F5, F6 and F7 post their run commands once NC data is selected; 1 when the key was one
// of them.
int run_function_key(void* window, uintptr_t vk);

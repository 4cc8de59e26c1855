// The main window's keyboard: the keys that resume a paused run.
#pragma once
#include <cstdint>

// WM_KEYDOWN of the main window; 1 when the key was handled.
int on_main_key_down(void* window, uintptr_t key, intptr_t flags);
// The "G" key and the go cell: clears the pending interference and resumes the paused run
// (in "SYNC", when this instance arrived at the barrier while paused, only releases it).
void resume_paused_run(void* window);

// The main window's keyboard: the key table, Ctrl's key-up, and the resume and abort of a
// paused run that the keys share with the command panel.
#pragma once
#include <cstdint>

// WM_KEYDOWN (and WM_SYSKEYDOWN) of the main window: the first matching row of the key
// table runs (keys that start work post the menu's command ids). Every key is ignored in
// the zoom box, every key but Ctrl during a view or light drag. Returns 1 (handled).
int on_main_key_down(void* window, uintptr_t vk, intptr_t flags);
// WM_KEYUP: only Ctrl, which ends MouseState.ctrl_down and the forced modes. Returns 1.
int on_main_key_up(void* window, uintptr_t vk, intptr_t flags);
// The "G" key and the go cell: clears the pending interference and resumes the paused run
// (in "SYNC", when this instance arrived at the barrier while paused, only releases it).
void resume_paused_run(void* window);
// The stop key (by_key 1) and the escape cell (0): the paused run is ended where it stands.
// In "SYNC" only the control byte asks every instance to stop (the run then ends through
// the barrier). Otherwise timer 5 goes, the NC source, the workers, the NURBS arrays, the
// progress display, the limit file and the optimised outputs are closed or abandoned, the
// required-length line of a classic run written, a fast run's margins restored, and the
// run is idle. Only the key sets exit code -1, when the program is to end after the run.
void abort_paused_run(void* window, int by_key);
// The back buffer at full detail when the last picture was thinned and the user agrees
// (the display settings stay as they were); 1 when it was redrawn.
int redraw_view_full_detail(void* window);
// The tool (when shown) and the axis gizmo drawn into the back buffer.
void draw_view_overlays();

// The main window's timers 1 to 5: the jog cells' auto-repeat, the view and light spins,
// the end of a wheel zoom and the polling of a paused run.
#pragma once
#include <cstdint>

constexpr uintptr_t kTimerJog = 1, kTimerViewSpin = 2, kTimerLightSpin = 3, kTimerWheel = 4,
                    kTimerPausedRun = 5;

// WM_TIMER of the main window for ids 1 to 5; 1 when the id is one of them (handled), else 0.
int on_main_timer(void* window, uintptr_t id);
// One tick of timer 5 (the paused run): the blink in "NO", the end of an external wait or
// of a "SYNC" pause, and the run command posted once when the run goes on.
void paused_run_tick(void* window);
// The run command that resumes the paused run, the classic or fast run command of its run
// mode (timer5_resume_command), posted to the main window; nothing while no run is in
// progress.
void post_run_command(void* window);
// The view rectangle invalidated and painted at once.
void paint_view_now(void* window);

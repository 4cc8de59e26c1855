// The main window's timer 5 and "G" key on a parked run, for the run tests: the real
// handlers, with the run command they post carried out at once.
#pragma once

// A tick of timer 5: nothing while no timer-5 id is kept; else the pause blink toggles and,
// while the run waits for its wait file, the run is resumed once that file is gone. 1 when
// the run command was given.
int tick_timer5();
// The "G" key: while a run is parked and waits for nothing outside, the pending
// interference and its kinds are cleared, timer 5 is killed and the run is resumed in its
// mode. 1 when the run command was given.
int press_go_key();
// Presses the "G" key until the run is no longer parked; returns how often it parked.
int go_until_done(int limit = 1000);

// What a read of the INI settings sets in the work model.
#pragma once

// Right after every read_ini_settings: the work pitch of "PITCH(WORK)" when the reader took
// it (the command line had left WorkModel.pitch at 0), and the worker-thread counts.
void apply_ini_engine_settings();

// What a read of the INI settings sets in the runs.
#pragma once

// Right after every read_ini_settings: the check switches of [Define] and the tool position
// of "CONTROL POINT" (unless the command line gave it). "SPINDLE CHECK" off leaves
// spindle_range_set as it was; a pausing switch sets any_pause, none leaves it.
void apply_ini_run_settings();

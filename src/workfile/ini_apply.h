// What a read of the INI settings sets in the work-model files.
#pragma once

// Right after every read_ini_settings: the "INITIAL SIZE" numbers read (unless the command
// line gave the work box) and the resolved basic model of [DMFdata] (or of the command
// line), when there is one.
void apply_ini_workfile_settings();

// What a read of the INI settings sets in the work-model files.
#pragma once

// Right after every read_ini_settings: the resolved basic model of [DMFdata] (or of the
// command line), when there is one.
// Writes: BasicModel.file_name.
void apply_ini_workfile_settings();

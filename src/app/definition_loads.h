// The readers of the INI settings and the definition files, each followed by the step that
// hands what it read to the other subsystems. Start-up, the menu's setting-file commands,
// the reload check, quarve-dump and the tests read through these, never the readers alone.
#pragma once

// read_ini_settings, then apply_ini_settings (the command panel); the reader's result.
int load_ini_settings();
// read_tool_table, then apply_tool_table when the table was read; the reader's result.
int load_tool_table();
// read_ctl_file, then apply_controller_settings (also for a missing file); the reader's
// result.
int load_ctl_file();

// Operations of the settings that the shell calls around its main window.
#pragma once

// Writes the [Save] window placement, view flags, colours and work size to the INI file at
// exit, in one replacement of the file: all old or all new values (a stderr line when the
// file cannot be written).
void save_display_settings(void* main_window);

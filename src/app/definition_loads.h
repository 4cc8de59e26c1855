// The readers of the INI settings and the definition files, each followed by the step that
// hands what it read to the other subsystems. Start-up, the menu's setting-file commands,
// the reload check, quarve-dump and the tests read through these, never the readers alone.
#pragma once

// read_ini_settings, then its apply steps: apply_ini_workfile_settings (the work box and the
// basic model), apply_ini_engine_settings (the work pitch and the worker counts),
// apply_ini_run_settings (the check switches and the control point), apply_ini_settings
// (the light angles and the command panel), then the specified point and the taken
// colour-file request; the reader's result.
int load_ini_settings();
// read_tool_table, then apply_tool_table when the table was read; the reader's result.
int load_tool_table();
// read_ctl_file, then apply_controller_settings (also for a missing file); the reader's
// result.
int load_ctl_file();

// Unattended work on NC data (batch mode or a run that ends the program, with NC data
// named): a tool table, controller or machine file that could not be read, and a tool
// table that defines no tool, each a log line with its path and the reason (said on stderr
// with it); each is a request not carried out (AppState.exit_code 1). The work goes on
// with what was read. Returns the number of files reported.
int report_unread_definition_files();

// read_message_file, then the English interface when it found the file: AppState.english_ui
// := 1 and apply_message_file_labels. Without the file nothing changes.
void load_message_file(void* main_menu);

// Re-reads every watched definition file whose last-write time or size changed since it
// was read (a file gone counts as changed), each announced in a "QUARVE2000" box and read
// through its load function with the title, the sound and the redraw that follow; a file
// found missing at its last read is reported once, its box naming the path looked at
// under the message. Nothing while a run goes on or is paused, or while the current folder
// is not the start folder (full paths compared exactly). DefinitionFiles.reload_guard is 2 while it runs and 1 afterwards. Returns the
// number of files read again.
int reload_changed_definition_files(void* main_window);

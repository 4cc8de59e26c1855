// The fixed cell layout of the command panel.
#pragma once

// Right after read_ini_settings: the command panel's NC strip mode and its cell layout.
// Writes: CommandPanel.
void apply_ini_settings();

// Sets every fixed cell rectangle of CommandPanel (apply_ini_settings).
void set_command_panel_layout();

// The fixed cell layout of the command panel.
#pragma once

// Right after every read_ini_settings: the light angles of "LIGHT VECTOR", the command
// panel's NC strip mode and its cell layout.
// Writes: ViewState.light_angles, CommandPanel.
void apply_ini_settings();

// Sets every fixed cell rectangle of CommandPanel (apply_ini_settings).
void set_command_panel_layout();

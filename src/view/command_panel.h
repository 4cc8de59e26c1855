// The fixed cell layout of the command panel.
#pragma once

// Sets every fixed cell rectangle of CommandPanel; called while the settings are read.
void set_command_panel_layout();

// The plug-in host's operations (the entry tables are in records/plugin.h).
#pragma once

// The simulator plug-in run of slot SimPluginTable.selected. Interface only for now.
void run_simulator_plugin(void* main_window);

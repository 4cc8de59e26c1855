#include "plugin/plugin_tables.h"

// Completed with the plug-in host.
void run_simulator_plugin(void*) {}

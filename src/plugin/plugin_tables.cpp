#include "plugin/plugin_tables.h"

ReadPluginTableRecord ReadPluginTable;
NccomPluginRecord NccomPlugin;
EditorHooksRecord EditorHooks;
SyncPluginRecord SyncPlugin;
SimPluginTableRecord SimPluginTable;
PluginParameterBlockRecord PluginParameterBlock;
ReadPluginPathRecord ReadPluginPath;

// Completed with the plug-in host.
void run_simulator_plugin(void*) {}

// The single instances of the records in plugin.h.
#include "records/plugin.h"

ReadPluginTableRecord ReadPluginTable;
NccomPluginRecord NccomPlugin;
EditorHooksRecord EditorHooks;
SyncPluginRecord SyncPlugin;
SimPluginTableRecord SimPluginTable;
PluginParameterBlockRecord PluginParameterBlock;
ReadPluginPathRecord ReadPluginPath;
LoaderPluginTableRecord LoaderPluginTable;
SaverPluginTableRecord SaverPluginTable;
ModPluginTableRecord ModPluginTable;

// The single instances of the records in config_tools.h.
#include "records/config_tools.h"

ToolTableRecord ToolTable;
CurrentToolRecord CurrentTool;
PluginToolExchangeRecord PluginToolExchange;
PluginToolScratchRecord PluginToolScratch;

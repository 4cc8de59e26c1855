/*
 * Defines the plug-in answer states, zero at start, beside a query without effect and a constant
 * height of 0.
 */
#include "nc/outside_standins.h"

PluginToolScratchRecord PluginToolScratch;

void query_tool_plugin_for_line() {}

double tool_outer_section_height() { return 0.0; }

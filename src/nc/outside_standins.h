// Operations and records of other subsystems that the interpreter calls but that are not
// built yet. They stand in with no effect until their owners provide them; then this file
// and its .cpp go away and the includes point at the owners' headers.
#pragma once

// The NC-comment tool plug-in's per-line query (tool definitions from NC comments). Does
// nothing for now.
void query_tool_plugin_for_line();

// The answer states of the NC-comment tool plug-in; the interpreter reset clears them.
struct PluginToolScratchRecord {
  int tool_state = 0;
  int length_state = 0;
  int arbor_state = 0;
};
extern PluginToolScratchRecord PluginToolScratch;

// Height of the outer holder section of the current tool profile ("H-CODE VALUE" "AUTO").
// 0 until the tool profile exists.
double tool_outer_section_height();

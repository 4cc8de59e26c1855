// What a read of the tool table sets beyond the table: the tool outline, the shifts that
// need the tool's profile, and the current tool.
#pragma once

// Right after a read_tool_table that returned 1: the tool outline (not in batch mode), the
// TOOL BASE POINT shifts of every defined pocket, the initial tool the command line asked
// for (0: none), the current tool and its profile.
void apply_tool_table(int initial_tool);

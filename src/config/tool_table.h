// Allocation of the tool table's per-pocket arrays (records/config_tools.h). The tool-table
// reader fills the pockets; the INI reader sizes the arrays.
#pragma once

// Largest MAX MAGAZINE the program accepts.
constexpr int kMaxMagazineLimit = 9999;

// Allocates every per-pocket array with max(MAX MAGAZINE, 11) + 1 entries, so that the
// tool window's strip of at least 11 pockets always has entries. Returns 1, or 0 when
// MAX MAGAZINE is below 1 or above kMaxMagazineLimit (nothing is allocated then).
int alloc_tool_table();
// Releases the arrays and every pocket's tool name.
void free_tool_table();

// The work model through a modifier plug-in (commands 32911 to 32913).
#pragma once

// Modifier slot 0 to 2 on the current work: PARAMETER (0 ends), GETBASICMODEL (no basic
// model: "Please select!" and nothing changed), the undo copy, MODWORK on the work's own
// layers. The counts and the pitch it gives back are taken only when they are numbers,
// the pitch above 0, each count at least 2 and the node count not above the layers';
// otherwise the grid stays as it was. Then the derived values, the top of the work and the
// work state are recomputed. Returns 1 when MODWORK was called, else 0.
int run_modifier_plugin(void* main_window, int slot);

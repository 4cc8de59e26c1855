// The work model through a modifier plug-in (commands 32911 to 32913).
#pragma once

// Modifier slot 0 to 2 on the current work: PARAMETER (0 ends), GETBASICMODEL with the
// basic-model heights (null without them), the undo copy, then without a basic model for a
// plug-in that asks for one "Please select!" and no MODWORK, else MODWORK on the work's own
// layers. The counts and the pitch it gives back are taken only when they are numbers, the
// pitch above 0, each count at least 2, the node count not above the layers' and the
// corners finite; otherwise the work before the call comes back (from the undo copy, or its
// scalars without one) with a line on standard error. In both cases the derived values, the
// top of the work and the work state are recomputed. An empty slot, no work, no basic model
// or a refused answer set WorkEditOutcome.failed. Returns 1 when MODWORK was called, else 0.
int run_modifier_plugin(void* main_window, int slot);

// One reset of every global record.
#pragma once

// Every record of src/records/ back to its default member initialisers (its reset state).
// Releases nothing that needs a function of a subsystem: the caller frees the work grid,
// the tool table, stops the cutting workers and closes open files first. The headless
// backend's own record (SideEffects) is reset by side_effects_reset.
void reset_all_records();

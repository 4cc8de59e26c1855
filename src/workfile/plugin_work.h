// The work model through a modifier plug-in (kCmdModifierSlot0 and on), the loader slot of a
// file name and the two entries of a loader plug-in that give a grid's size and fill its
// layers, and the save through a saver plug-in.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Every one of count heights is a finite number.
bool heights_finite(const float* heights, size_t count);

// Modifier slot 0 to 2 on the current work: PARAMETER (0 ends, the edit not carried out),
// GETBASICMODEL with the basic-model heights (null without them), the undo copy, then
// without a basic model for a plug-in that asks for one "Please select!" and no MODWORK,
// else MODWORK on the work's own layers. The counts and the pitch it gives back are taken
// only when they are numbers, the pitch within 0.0001 to 1000, each count at least 2, the
// node count not above the layers', the corners finite and every height a finite number;
// otherwise the work before the call comes back (from the undo copy, or its
// scalars without one) with a line on standard error. In both cases the derived values, the
// top of the work and the work state are recomputed. An empty slot, no work, a PARAMETER
// of 0, no basic model or an answer that does not fit set WorkEditOutcome.failed. Returns 1
// when MODWORK was called, else 0.
int run_modifier_plugin(void* main_window, int slot);

// GETWORKSIZE of loader slot 0 to 2 for path: the corners (zeroed before) and the pitch
// (0.0 on entry, as every caller hands it). 1 a size: pitch 0 leaves the choice to the
// caller, above 0 is the pitch; 0 abandoned (no such loader or entry, a pitch below 0);
// -3 an answer that is no size: a pitch that is not a number or above 0 but outside
// 0.0001 to 1000, a corner not finite or a maximum below its minimum.
int loader_plugin_work_size(int slot, const std::string& path, double max_corner[3],
                            double min_corner[3], double& pitch);
// LOADWORK of loader slot 0 to 2 into layers of nx * ny nodes (cells filled beforehand,
// line_numbers null when not kept); the plug-in gets copies of the pitch and counts. 1
// called, 0 no such loader or entry, -1 called but a height it gave is not a finite number.
int loader_plugin_load_layers(int slot, const std::string& path, double pitch, int nx, int ny,
                              float* heights, uint8_t* cells, int32_t* line_numbers);

// The first loaded loader plug-in slot (0 to 2) whose extension list matches the name by
// match_extension_list (the rule of the work dialog's filters), -1 none.
int match_loader_plugin_slot(const std::string& name);
// The save of the work through saver slot 0 to 2: PARAMETER, GETBASICMODEL (no basic model:
// nothing saved, "Please select!" when not unattended), GETSAVELEVEL, SAVEWORK; 1 when
// SAVEWORK was called, 0 refused (no such saver, no work, or an answer that ends it).
int save_through_plugin(int slot, const std::string& path);

// The Work-menu commands around the basic and merge models and the marks: choose the basic
// model (kCmdChooseBasicModel), paint the differences (kCmdDifferencePaint), widen pen or
// paint marks (kCmdEmphasis), merge a second model (kCmdMergeModel) and thin the grid
// (kCmdThinWork). Each ends at once without a work and then, like a command that could not
// be carried out, sets WorkEditOutcome.failed.
#pragma once
#include <cstddef>
#include <cstdint>

#include "records/command_ids.h"

// A dropped file (AppState.dropped_file, its name in BasicModel.file_name) or the basic-model
// open dialog; success enables kCmdDifferencePaint.
void choose_basic_model_command(void* window);
// Dialog 271 unless the command line asked (CommandLineRequest.difference); the basic model
// loaded for the grid when needed; undo copy, marks, spreading by DIFFERENCE OFFSET.
void difference_paint_command(void* window);
// Batch mode: the target (1 to 7 a pen, 99 the paint) from the argument with
// WorkEditSettings.emphasis_width; else dialog 272. Undo copy, then the spreading.
void emphasis_command(void* window, intptr_t argument);
// argument 1 / -1 (command line): CommandLineRequest.merge_file kept higher / lower; 0 the
// work-file open dialog and dialog 273. No undo copy unless the model loaded.
void merge_model_command(void* window, intptr_t argument);
// Dialog 274, the undo copy, the thinned grid and everything derived from it.
void thin_work_command(void* window);

// The dialogs: 1 OK, 0 Cancel. 271 commits DefineSettings' difference fields, 273
// MergeModel.keep_mode, 274 the thinning count and ends (272 is in work_dialogs.h).
int difference_paint_dialog(void* owner);
int merge_keep_dialog(void* owner);
int thinning_dialog(void* owner);

// Before a saver's or modifier's GETBASICMODEL: a named basic model loaded again for the
// current grid when slot's entry exists (success enables kCmdDifferencePaint).
void reload_named_basic_model(void* window);
template <class Entries>
void load_basic_model_for_plugin(void* window, const Entries& get_basic_model, int slot) {
  if (slot >= 0 && size_t(slot) < get_basic_model.size() && get_basic_model[size_t(slot)])
    reload_named_basic_model(window);
}

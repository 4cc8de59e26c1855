// The basic (reference) model and the merge model: one loader for both, from a work-model
// file (plain or compressed), an STL file or a loader plug-in's file, on the work grid or
// resampled from any other grid; and the merge of the merge model into the work.
#pragma once
#include <string>

// The no-data height of a model node.
constexpr float kNoModelHeight = -100000.0f;

// Loads name into BasicModel.heights, or with OpenDialogMode.merge into a new
// MergeModel.heights, on the work grid. BasicModel.kind is the kind found (0 none, 1
// work-model file by the name's end "DMF" or ".DMFZ", compressed or not by its content; 2
// to 4 STL; 6 to 8 loader plug-in slots). Every failure shows its box (a cancel from the
// plug-in's size query shows none), releases the destination of the mode being loaded
// (never the other model's) and returns 0; 1 loaded. "tmp.dmf" never outlives the call.
int load_basic_model(void* window, const std::string& name);
// The basic model ready for the current work grid: loaded again from
// BasicModel.file_name when it is not held or was made for another grid. 1 ready, 0 not
// (no name, or the load failed after its box).
int ensure_basic_model(void* window);
// Merges MergeModel.heights into the work: mode above 0 keeps the higher height, else the
// lower (never below the work's bottom). A changed node's cell byte and line number become
// 0 and the work's state 2; the top follows, WorkBox.zmax is the top.
void merge_model_into_work(int mode);

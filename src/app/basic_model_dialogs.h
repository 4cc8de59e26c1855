// The procedures of the difference paint, merge and thinning dialogs (their templates and
// controls in resources/basic_model_dialogs.h); their openers are in basic_model_commands.h.
#pragma once
#include <cstdint>

intptr_t difference_paint_dialog_proc(void* d, unsigned message, uintptr_t wparam,
                                      intptr_t lparam);
intptr_t merge_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t lparam);
intptr_t thinning_dialog_proc(void* d, unsigned message, uintptr_t wparam, intptr_t lparam);

// The estimates of the thinning dialog for count n (at least 1): the thinned node counts and the
// sizes of the work-model file and of the lower bound of the DME file, in 64 bits.
struct ThinEstimates {
  int64_t cx = 0, cy = 0, dmf_bytes = 0, dme_bytes = 0;
};
ThinEstimates thinning_estimates(int last_col, int last_row, int n, int x_add, int y_add,
                                 int save_level, double height);

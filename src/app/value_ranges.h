// The refusal of a dialog field's number outside its range (the ranges: config/value_ranges.h).
#pragma once
#include "config/value_ranges.h"

// The field's number (get_item_double) when it lies within the range; otherwise a topmost box
// owned by the dialog names the field and the range, and false: the caller keeps the dialog
// open. name_en and name_ja are the field's name in the two interface languages.
bool get_item_in_range(void* dialog, int id, const ValueRange& range, const char* name_en,
                       const char* name_ja, double& value);
// The refusal box of a value already read.
void show_range_refusal(void* dialog, const ValueRange& range, const char* name_en,
                        const char* name_ja);

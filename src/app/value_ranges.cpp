#include "app/value_ranges.h"

#include <string>

#include "app/dialog_fields.h"
#include "platform/window.h"
#include "records/app.h"

void show_range_refusal(void* dialog, const ValueRange& range, const char* name_en,
                        const char* name_ja) {
  const bool english = AppState.english_ui != 0;
  const std::string text =
      english ? std::string(name_en) + ": enter a value " + range_text(range, true) + "."
              : std::string(name_ja) + ": " + range_text(range, false) + "の値を入力して下さい。";
  message_box_owned(dialog, text, english ? "Warning" : "警告",
                    MB_OK | MB_ICONEXCLAMATION | MB_TOPMOST);
}

bool get_item_in_range(void* dialog, int id, const ValueRange& range, const char* name_en,
                       const char* name_ja, double& value) {
  const double v = get_item_double(dialog, id);
  if (!value_in_range(v, range)) {
    show_range_refusal(dialog, range, name_en, name_ja);
    return false;
  }
  value = v;
  return true;
}

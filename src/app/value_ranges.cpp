#include "app/value_ranges.h"

#include <charconv>
#include <cmath>

#include "app/dialog_fields.h"
#include "platform/window.h"
#include "records/app.h"

namespace {

// The shortest decimals that give the value back ("0.0001", "360", "-99999.999").
std::string shortest(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

}  // namespace

bool value_in_range(double v, const ValueRange& range) { return v >= range.lo && v <= range.hi; }

std::string range_text(const ValueRange& range, bool english) {
  if (english) return "from " + shortest(range.lo) + " to " + shortest(range.hi);
  return shortest(range.lo) + " から " + shortest(range.hi) + " まで";
}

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

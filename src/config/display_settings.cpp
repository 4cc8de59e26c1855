/*
 * Turns the current display state into INI text and writes it in one go. display_settings_entries
 * collects section, key and value triples from the settings records, ColorTable and WorkBox, using
 * the formatters for numbers, sizes and colours; save_display_settings hands the whole list to a
 * single profile write. Collecting also refreshes the window placement in SaveSettings, so it is
 * not a pure query.
 */
#include "config/display_settings.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "config/shell_operations.h"
#include "platform/event_trace.h"
#include "platform/files.h"
#include "platform/window.h"
#include "records/workfile.h"

namespace {

// Ties an INI key of [Define] to the ColorTable slot whose colour is written under it.
struct GroupKey {
  const char* key;
  int index;
};
// "WORK COLOR" here is a colour in [Define]; the same key in [Save] holds the flag that decides
// whether this group is written.
const GroupKey kWorkGroup[] = {
    {"WORK COLOR", COLOR_WORK},          {"PEN1 COLOR", 1},
    {"PEN2 COLOR", 2},                   {"PEN3 COLOR", 3},
    {"PEN4 COLOR", 4},                   {"PEN5 COLOR", 5},
    {"PEN6 COLOR", 6},                   {"PEN7 COLOR", 7},
    {"UP-CUT COLOR", COLOR_UP_CUT},      {"DOWN-CUT COLOR", COLOR_DOWN_CUT},
    {"VERTICAL-CUT COLOR", COLOR_VERTICAL_CUT}, {"PENKI COLOR", COLOR_RADIUS_INTERFERENCE},
    {"WORK COLOR2", COLOR_WORK2}};
const GroupKey kToolGroup[] = {{"TOOL-TOP COLOR", COLOR_TOOL_TOP},
                               {"TOOL-SIDE COLOR", COLOR_TOOL_SIDE},
                               {"ARBOR COLOR", COLOR_ARBOR},
                               {"ATTACHMENT COLOR", COLOR_ATTACHMENT}};
const GroupKey kLineGroup[] = {{"TOP-PATH COLOR", COLOR_TOP_PATH},
                               {"CONTROL-PATH COLOR", COLOR_CONTROL_PATH},
                               {"CUT-PATH COLOR", COLOR_CUT_PATH},
                               {"CONSTRUCTION COLOR", COLOR_CONSTRUCTION},
                               {"PLUS COLOR", COLOR_PLUS},
                               {"MINUS COLOR", COLOR_MINUS}};

// Appends the group in table order; taking the array by reference lets N follow the table when a
// key is added.
template <size_t N>
void add_group(std::vector<ProfileEntry>& out, const GroupKey (&keys)[N]) {
  for (const GroupKey& k : keys)
    out.push_back({"Define", k.key, format_ini_color(ColorTable[size_t(k.index)])});
}

}  // namespace

std::string format_ini_number(double value) {
  char buf[400];
  // NaN is unequal to its own truncation, so it passes this branch and ends as "0" below.
  if (value == std::trunc(value)) {
    // The bounds lie just inside the 64-bit range, about 9.22e18, so the cast is always defined.
    if (value > -9.2e18 && value < 9.2e18) return std::to_string(int64_t(value));
    std::snprintf(buf, sizeof buf, "%.0f", value);
    return buf;
  }
  if (!std::isfinite(value)) return "0";
  // to_chars writes no terminating NUL, so the text is cut at r.ptr. 12.5 becomes "12.500000" and
  // then "12.5"; the stripping stops at the point, so zeros of the integer part stay: 10.0000001
  // gives "10.".
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
  std::string text(buf, r.ec == std::errc() ? r.ptr : buf);
  while (!text.empty() && text.back() == '0') text.pop_back();
  return text;
}

std::string format_initial_size() {
  const WorkBoxRecord& b = WorkBox;
  return "(" + format_ini_number(b.xmin) + "," + format_ini_number(b.ymin) + "," +
         format_ini_number(b.zmin) + "," + format_ini_number(b.xmax) + "," +
         format_ini_number(b.ymax) + "," + format_ini_number(b.zmax) + ")";
}

// Each axis gives a side word and three numbers, the pattern parse_initial_size2 scans for; side
// -1 with length 100 and no offsets on the first axis gives "LEFT,100,0,0". Word or order changes
// must be made in both places.
std::string format_initial_size2() {
  static const char* const kWords[3][3] = {
      {"LEFT", "RIGHT", "CENTER"}, {"FRONT", "BACK", "CENTER"}, {"BOTTOM", "TOP", "CENTER"}};
  const DmfDataSettingsRecord& d = DmfDataSettings;
  std::string text = "(";
  for (int a = 0; a < 3; ++a) {
    const int side = d.initial_size2_side[size_t(a)];
    // A side other than -1 or 1 is written as CENTER.
    text += kWords[a][side == -1 ? 0 : side == 1 ? 1 : 2];
    text += ",";
    text += format_ini_number(d.initial_size2_length[size_t(a)]) + ",";
    // Slot 1, the low-side extension, goes before slot 0, the high-side one, because the parser
    // fills them in that order.
    text += format_ini_number(d.initial_size2_offsets[size_t(a)][1]) + ",";
    text += format_ini_number(d.initial_size2_offsets[size_t(a)][0]);
    text += a < 2 ? "," : ")";
  }
  return text;
}

// Red is the lowest byte, then green, then blue: 0xFF8040 gives "(64,128,255)".
std::string format_ini_color(ColorRef c) {
  return "(" + std::to_string(c & 0xFF) + "," + std::to_string((c >> 8) & 0xFF) + "," +
         std::to_string((c >> 16) & 0xFF) + ")";
}

std::vector<ProfileEntry> display_settings_entries(void* main_window) {
  SaveSettingsRecord& s = SaveSettings;
  std::vector<ProfileEntry> out;
  auto save = [&](const char* key, int v) { out.push_back({"Save", key, std::to_string(v)}); };
  save("DISPLAY", s.display);
  Rect r;
  int show = 0;
  // The tests run left to right, so a null window is never queried, and SaveSettings keeps its
  // earlier placement unless the query succeeds.
  if (s.display == 1 && main_window && !is_iconic(main_window) &&
      get_window_placement(main_window, r, show)) {
    s.show = show;
    s.x = r.left;
    s.y = r.top;
    // The rectangle holds edges while the INI holds sizes: left 100 and right 900 give WIDE 800.
    s.height = r.bottom - r.top;
    s.wide = r.right - r.left;
    save("SHOW", s.show);
    save("X", s.x);
    save("Y", s.y);
    save("HEIGHT", s.height);
    save("WIDE", s.wide);
  }
  save("VIEW_P", s.view_p);
  save("VIEW_T", s.view_t);
  // The flag is written even when it is off; the colours follow only when it is 1.
  save("WORK COLOR", s.work_colors_saved);
  if (s.work_colors_saved == 1) add_group(out, kWorkGroup);
  save("TOOL COLOR", s.tool_colors_saved);
  if (s.tool_colors_saved == 1) {
    out.push_back({"Define", "TOOL-TOP COLOR MODE",
                   DefineSettings.tool_top_color_mode == 1 ? "SPECIFIED" : "PEN COLOR"});
    add_group(out, kToolGroup);
  }
  save("LINE COLOR", s.line_colors_saved);
  // Unlike the work and tool groups, any nonzero flag writes the line colours, so 2 counts as on
  // here.
  if (s.line_colors_saved != 0) add_group(out, kLineGroup);
  save("BACKGROUND", s.background_saved);
  if (s.background_saved == 1)
    out.push_back({"Define", "BACKGROUND", format_ini_color(ColorTable[COLOR_BACKGROUND])});
  // The first size comes from the current WorkBox, not from the initial_size values read at
  // start-up; the second comes from DmfDataSettings.
  out.push_back({"DMFdata", "INITIAL SIZE", format_initial_size()});
  out.push_back({"DMFdata", "INITIAL SIZE2", format_initial_size2()});
  return out;
}

void save_display_settings(void* main_window) {
  trace_event("save-display-settings");
  if (AppPaths.ini_path.empty()) return;
  const std::vector<ProfileEntry> entries = display_settings_entries(main_window);
  set_last_file_error(0);  // a cause said below is this write's own
  if (!profile_write_strings(entries, AppPaths.ini_path)) {
    // The error is fetched before anything is printed, since output could replace it; with no
    // known cause the message leaves out the colon too.
    const std::string cause = file_error_text(last_file_error());
    const std::string why = cause.empty() ? cause : ": " + cause;
    std::fprintf(stderr, "The settings could not be written to %s%s; it is left as it was.\n",
                 AppPaths.ini_path.c_str(), why.c_str());
  }
}

// [Define]: the view, the work grid and motion, the memory limit, the check switches, the
// hand tools, the difference display, the run keys and the worker-thread counts.
#include "config/define_settings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "config/ini_values.h"
#include "config/settings.h"
#include "config/tokens.h"
#include "config/value_ranges.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/config_settings.h"
#include "records/engine.h"

namespace {

const char* const kDefine = "Define";

std::string define_text(const char* key, const char* def, int size = kIniValueSize) {
  return ini_text(kDefine, key, def, size);
}

int define_word(const char* key, const char* def, std::initializer_list<WordValue> words,
                int otherwise) {
  return match_word(define_text(key, def), words, otherwise);
}

void read_three(const char* key, const char* def, std::array<double, 3>& out) {
  read_three_numbers(define_text(key, def), out);
}

// A length: a number outside the length range (one that would not stay a float, an int
// node index or a grid of any size further on) gives its key's default, as a value that
// is no number does.
float define_length(const char* key, const char* def) {
  return ini_number_float(define_text(key, def), def, kLengthRange);
}

// Three positions, each within the length range; else the three of the default text.
void read_three_lengths(const char* key, const char* def, std::array<double, 3>& out) {
  read_three(key, def, out);
  for (double v : out)
    if (!value_in_range(v, kLengthRange)) return read_three_numbers(def, out);
}

// The colour keys in reading order, with their table slots and default texts.
struct ColorKey {
  const char* key;
  int index;
  const char* def;
};
const ColorKey kColorKeys[] = {
    {"WORK COLOR", COLOR_WORK, "(127,127,255)"},
    {"PEN1 COLOR", 1, "(0,255,0)"},
    {"PEN2 COLOR", 2, "(255,255,0)"},
    {"PEN3 COLOR", 3, "(192,192,192)"},
    {"PEN4 COLOR", 4, "(191,191,0)"},
    {"PEN5 COLOR", 5, "(191,0,191)"},
    {"PEN6 COLOR", 6, "(0,191,191)"},
    {"PEN7 COLOR", 7, "(255,0,127)"},
    {"UP-CUT COLOR", COLOR_UP_CUT, "(106,181,181)"},
    {"DOWN-CUT COLOR", COLOR_DOWN_CUT, "(0,127,255)"},
    {"VERTICAL-CUT COLOR", COLOR_VERTICAL_CUT, "(127,0,255)"},
    {"PENKI COLOR", COLOR_RADIUS_INTERFERENCE, "(255,127,0)"},
    {"WORK COLOR2", COLOR_WORK2, "(255,128,255)"},
    {"TOOL-TOP COLOR", COLOR_TOOL_TOP, "(255,0,128)"},
    {"TOOL-SIDE COLOR", COLOR_TOOL_SIDE, "(128,128,192)"},
    {"ARBOR COLOR", COLOR_ARBOR, "(0,128,0)"},
    {"ATTACHMENT COLOR", COLOR_ATTACHMENT, "(0,128,128)"},
    {"TOP-PATH COLOR", COLOR_TOP_PATH, "(255,0,0)"},
    {"CONTROL-PATH COLOR", COLOR_CONTROL_PATH, "(255,128,0)"},
    {"CUT-PATH COLOR", COLOR_CUT_PATH, "(255,0,255)"},
    {"CONSTRUCTION COLOR", COLOR_CONSTRUCTION, "(255,255,0)"},
    {"PLUS COLOR", COLOR_PLUS, "(255,255,0)"},
    {"MINUS COLOR", COLOR_MINUS, "(255,0,0)"},
    {"BACKGROUND", COLOR_BACKGROUND, "(255,255,255)"},
};

// The light vector is normalised; its direction gives the light azimuth and elevation.
void read_light_vector() {
  std::array<double, 3>& v = DefineSettings.light_vector;
  read_three("LIGHT VECTOR", "(0.0,0.0,1.0)", v);
  double scale = std::max({std::fabs(v[0]), std::fabs(v[1]), std::fabs(v[2])});
  if (!(scale > 0.0)) {
    v = {0.0, 0.0, 1.0};  // a zero vector has no direction: the default stands
  } else {
    for (double& c : v) c /= scale;
    double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (double& c : v) c /= length;
  }
  const double kDegrees = 57.29577951308232;
  double h = std::sqrt(v[0] * v[0] + v[1] * v[1]);
  if (h == 0.0) {
    DefineSettings.light_angles = {0.0, 0.0};
    return;
  }
  double azimuth = std::acos(std::clamp(v[0] / h, -1.0, 1.0)) * kDegrees;
  if (v[1] < 0.0) azimuth = 360.0 - azimuth;
  DefineSettings.light_angles = {azimuth, std::asin(std::clamp(h, -1.0, 1.0)) * kDegrees};
}

// TARGET AREA: "NO", or six numbers (the first number, then one behind each comma).
void read_target_area() {
  std::string v = define_text("TARGET AREA", "NO");
  if (begins_with_word(v, "NO")) {
    DefineSettings.target_area_on = 0;
    return;
  }
  DefineSettings.target_area_on = 1;
  int cursor = 0;
  read_double_at(cursor, v.c_str(), DefineSettings.target_area[0]);
  for (int i = 1; i < 6; ++i)
    read_double_after_comma(cursor, v.c_str(), DefineSettings.target_area[i]);
}

// PITCH(WORK) and PITCH(MOVE), each only while the command line left its pitch at 0
// (apply_ini_engine_settings hands a work pitch read here to WorkModel.pitch).
// A pitch (or AUTO factor) that is not above 0 would divide by zero later, one outside the
// pitch range would ask for a grid or a walk of any size: it gives 1.0.
void read_pitches() {
  DefineSettingsRecord& d = DefineSettings;
  double work_pitch = WorkModel.pitch;
  d.work_pitch_read = work_pitch == 0.0 ? 1 : 0;
  if (d.work_pitch_read) {
    std::string v = define_text("PITCH(WORK)", "1.0");
    if (begins_with_word(v, "AUTO")) {
      work_pitch = d.work_pitch = 1.0;
      d.work_pitch_auto = 1;
      int limit = parse_int(v.c_str() + 4);
      d.work_node_limit = limit > 0 ? limit : 20000;
    } else {
      work_pitch = d.work_pitch = ini_number(v, "1.0", kPitchRange);
      d.work_pitch_auto = 0;
    }
  }
  if (d.move_pitch == 0.0) {
    std::string v = define_text("PITCH(MOVE)", "1.0");
    if (begins_with_word(v, "AUTO")) {
      d.move_pitch_auto = 1;
      double factor = parse_number(v.c_str() + 4);
      d.move_pitch_factor = in_range_or(factor, kPitchRange, 1.0);
      d.move_pitch = d.move_pitch_factor * work_pitch;
    } else {
      d.move_pitch = ini_number(v, "1.0", kPitchRange);
      d.move_pitch_auto = 0;
    }
  }
}

void read_hand_tools() {
  HandToolParamsRecord& h = HandToolParams;
  auto pen = [](const char* key) { return ini_integer(define_text(key, "0"), "0"); };
  h.welding_height = define_length("WELDING(HEIGHT)", "0.5");
  h.welding_width = define_length("WELDING(WIDTH)", "5.0");
  h.welding_pen = pen("WELDING(PEN)");
  h.grinder_depth = define_length("GRINDER(DEPTH)", "1.0");
  h.grinder_width = define_length("GRINDER(WIDTH)", "3.0");
  h.grinder_pen = pen("GRINDER(PEN)");
  h.paper_depth = define_length("PAPER(DEPTH)", "0.1");
  h.paper_width = define_length("PAPER(WIDTH)", "1.0");
  h.paper_pen = pen("PAPER(PEN)");
  h.brush_width = define_length("BRUSH(WIDTH)", "1.0");
  h.spatula_width = define_length("HERA(WIDTH)", "1.0");
}

// SPINDLE CHECK limits: the first number character from the fourth character of the value
// on (never beyond its end) starts the minimum, the first number behind the next comma is
// the maximum; both must be found, else both are 0.
void read_spindle_limits(const std::string& v) {
  const char* text = v.c_str();
  auto find_number = [text](size_t from) -> const char* {
    for (const char* p = text + from; *p; ++p)
      if (is_number_char(*p)) return p;
    return nullptr;
  };
  DefineSettings.spindle_speed_min = DefineSettings.spindle_speed_max = 0.0;
  DefineSettings.checks.spindle_range_set = 0;
  const char* min_at = find_number(std::min<size_t>(3, v.size()));
  if (!min_at) return;
  const char* comma = std::strchr(min_at, ',');
  const char* max_at = comma ? find_number(size_t(comma - text)) : nullptr;
  if (!max_at) return;
  DefineSettings.spindle_speed_min = parse_number(min_at);
  DefineSettings.spindle_speed_max = parse_number(max_at);
  DefineSettings.checks.spindle_range_set = 1;
}

// The check switches (apply_ini_run_settings hands them to CheckModes).
void read_checks() {
  DefineChecks& c = DefineSettings.checks;
  c = {};
  std::string v = define_text("INTERFERENCE", "YES");
  if (begins_with_word(v, "NO")) c.rapid = 0, c.arbor = 1;
  else if (begins_with_word(v, "TOOL")) c.rapid = 1, c.arbor = 1;
  else if (begins_with_word(v, "ARBOR")) c.rapid = 0, c.arbor = 3;
  else if (begins_with_word(v, "STOP")) c.rapid = 2, c.arbor = 3;
  else c.rapid = 1, c.arbor = 3;

  DefineSettings.length_type =
      define_word("LENGTH TYPE", "TYPE1", {{"TYPE2", 2}, {"TYPE3", 3}, {"TYPE4", 4}}, 1);
  // Any other ARBOR CHECK word (the default "NG" among them) keeps INTERFERENCE's value.
  c.arbor = define_word("ARBOR CHECK", "NG",
                        {{"NO", 0}, {"OUTPUT", 1}, {"CUT", 2}, {"YES", 3}, {"STOP", 4}},
                        c.arbor);
  c.edge_length = define_word("HEIGHT CHECK", "NO", {{"NO", 0}, {"OUTPUT", 1}, {"STOP", 3}}, 2);
  c.tip = define_word("CHIP-W CHECK", "NO", {{"NO", 0}, {"OUTPUT", 1}, {"STOP", 3}}, 2);

  v = define_text("SPINDLE CHECK", "NO");
  c.spindle = match_word(v, {{"NO", 0}, {"STOP", 2}}, 1);
  if (c.spindle != 0) read_spindle_limits(v);

  if (c.rapid == 2 || c.arbor == 4 || c.edge_length == 3 || c.tip == 3 || c.spindle == 2)
    c.any_pause = 1;
}

// "NO"/"YES" or a value: mode 0, 1, or 2 with the number; a value that is no number or
// lies outside the length range gives the default, "NO".
void read_clearance(const char* key, int& mode, double& value) {
  std::string v = define_text(key, "NO");
  mode = match_word(v, {{"NO", 0}, {"YES", 1}}, 2);
  if (mode != 2) return;
  if (ini_is_number(v) && value_in_range(parse_number(v.c_str()), kLengthRange))
    value = parse_number(v.c_str());
  else
    mode = 0;
}

// threadnc / threadno: "NO"/"OFF" none, "ON"/"YES" one slice per processor, else the
// integer (below 1 counts as none, above kMaxThreadSlices counts as that many: the slices'
// arrays and threads are made at start-up). The extra threads are one fewer than the slices.
void read_thread_count(const char* key, int& slices, int& threads) {
  std::string v = define_text(key, "NO");
  int n;
  if (begins_with_word(v, "NO") || begins_with_word(v, "OFF"))
    n = 0;
  else if (begins_with_word(v, "ON") || begins_with_word(v, "YES"))
    n = std::max(1, AppState.cpu_count);
  else
    n = std::clamp(ini_integer(v, "0"), 0, kMaxThreadSlices);
  slices = n;
  threads = n > 0 ? n - 1 : 0;
}

void read_difference_keys() {
  DefineSettingsRecord& d = DefineSettings;
  d.difference_area = define_word("DIFFERENCE AREA", "PLUS", {{"MINUS", -1}}, 1);
  d.difference_margin = ini_number(define_text("DIFFERENCE MARGIN", "0.01"), "0.01", kLengthRange);
  d.difference_direction = define_word("DIFFERENCE DIRECTION", "HEIGHT", {{"NORMAL", 1}}, 0);
  std::string v = define_text("DIFFERENCE COLOR", "PENKI");
  if (begins_with_word(v, "PENKI")) {
    d.difference_uses_pen = 0;
  } else if (begins_with_word(v, "PEN")) {
    d.difference_uses_pen = 1;
    int pen = parse_int(v.c_str() + 3);
    d.difference_pen = (pen >= 1 && pen <= 7) ? pen : 1;
  } else {
    d.difference_uses_pen = 0;
  }
  d.difference_keep_same_color =
      define_word("DIFFERENCE KEEP SAME COLOR", "NO", {{"YES", 0}}, 1);
  d.difference_offset = ini_number(define_text("DIFFERENCE OFFSET", "0.0"), "0.0", kLengthRange);
}

}  // namespace

void parse_color_value(const char* text, ColorRef& out) {
  if (equals_nocase(text, "BLACK")) {
    out = 0;
    return;
  }
  if (equals_nocase(text, "WHITE")) {
    out = make_color(255, 255, 255);
    return;
  }
  double rgb[3] = {0.0, 0.0, 0.0};
  int cursor = 0;
  read_double_at(cursor, text, rgb[0]);
  read_double_after_comma(cursor, text, rgb[1]);
  read_double_after_comma(cursor, text, rgb[2]);
  int c[3];
  for (int i = 0; i < 3; ++i) c[i] = int(std::clamp(std::trunc(rgb[i]), 0.0, 255.0));
  out = make_color(c[0], c[1], c[2]);
}

void read_ini_color(const char* key, const char* def, ColorRef& out) {
  parse_color_value(define_text(key, def).c_str(), out);
}

void read_define_first_part() {
  DefineSettingsRecord& d = DefineSettings;
  read_light_vector();
  d.optimize_drawing = define_word("OPTIMIZE DRAWING", "YES", {{"YES", 1}}, 0);
  d.optimize_dots = std::max(1.0f, first_number(define_text("OPTIMIZE DOTS", "3"), "3"));
  d.mesh_mode = define_word("MESH MODE", "NO", {{"YES", 1}}, 0);
  d.display_guidance = define_word("DISPLAY GUIDANCE", "DETAIL", {{"NO", 0}, {"YES", 1}}, 2);
  read_target_area();
  d.color_mode = define_word("COLOR MODE", "TOOL-PEN", {{"TOOL-PEN", 0}}, 1);
  d.tool_top_color_mode = define_word("TOOL-TOP COLOR MODE", "SPECIFIED", {{"PEN", 0}}, 1);
  for (const ColorKey& c : kColorKeys) read_ini_color(c.key, c.def, ColorTable[c.index]);

  auto margin = [](const char* key) {
    return first_number(define_text(key, "0.0"), "0.0", kLengthRange);
  };
  d.work_margin_x = margin("WORK MARGIN(X)");
  d.work_margin_y = margin("WORK MARGIN(Y)");
  d.work_margin_z = margin("WORK MARGIN(Z)");
  d.control_point_read = CommandLineRequest.control_point_given ? 0 : 1;
  if (d.control_point_read)
    read_three_lengths("CONTROL POINT", "(0.0,0.0,0.0)", d.control_point);
  const std::initializer_list<WordValue> control_words = {
      {"BOX-TOP", 0}, {"CURRENT", 1}, {"SPECIFY", 2}};
  d.new_control_point_d = define_word("NEW CONTROL POINTD", "BOX-TOP", control_words, 0);
  d.new_control_point = define_word("NEW CONTROL POINT", "BOX-TOP", control_words, 0);
  read_three_lengths("SPECIFIED POINTD", "(0.0,0.0,100.0)", d.specified_point_d);
  read_three_lengths("SPECIFIED POINT", "(0.0,0.0,100.0)", d.specified_point);
  d.tool_base_point = define_word(
      "TOOL BASE POINT", "BOTTOM",
      {{"BALL-CENTER", 1}, {"F-CENTER", 2}, {"LENGTH-TOP", 3}, {"ARBOR-TOP", 4}}, 0);
  // A minimum not above 0 is none.
  const double minimum = ini_number(define_text("MINIMUM PITCH(WORK)", "0.001"), "0.001");
  d.minimum_work_pitch = minimum <= 0.0 ? minimum : in_range_or(minimum, kPitchRange, 0.001);
  read_pitches();
  // The most memory in MB one grid, model or decompressed file may take; 0 or below none.
  d.memory_limit_mb = std::max(0, ini_integer(define_text("MEMORY LIMIT", "0"), "0"));
  read_hand_tools();
  read_checks();

  // A rapid feed rate of 0 or below would take every feed move for a rapid one.
  std::string v = define_text("RAPID FEEDRATE", "999999999.0");
  d.rapid_feedrate =
      begins_with_word(v, "NO") ? 999999999.0 : ini_number(v, "999999999.0", kRapidFeedRange);
  read_clearance("TOOL CLEARANCE", d.tool_clearance_mode, d.tool_clearance);
  read_clearance("ARBOR CLEARANCE", d.arbor_clearance_mode, d.arbor_clearance);
  d.path_start = define_word("PATH(START)", "NO", {{"YES", 1}}, 0);
  d.path_result = define_word("PATH(RESULT)", "YES", {{"YES", 1}}, 0);
  d.tool_display = define_word("TOOL DISPLAY", "ON", {{"OFF", 0}}, 1);
  d.construction_point = define_word("CONSTRUCTION POINT", "OFF", {{"ON", 1}}, 0);
  d.boundary_box = define_word("BOUNDARY BOX", "ON", {{"OFF", 0}}, 1);
  d.basic_axis = define_word("BASIC AXIS", "YES", {{"NO", 0}, {"ON", 1}, {"OFF", 0}}, 1);
  d.progress_bar = define_word("PROGRESS BAR", "YES", {{"NO", 0}, {"ON", 1}, {"OFF", 0}}, 1);
  d.progress_name = define_text("PROGRESS NAME", "", 24);
  d.update = define_word("UPDATE", "NO", {{"YES", 1}, {"FULL", 1}}, 0);
  d.sound = define_word("SOUND", "OFF", {{"OFF", 0}}, 1);
  d.ignore_g00 = define_word("IGNORE G00", "NO", {{"YES", 1}}, 0);
  d.difference_mode = define_word("DIFFERENCE MODE", "TMP", {{"ALWAYS", 1}, {"TMP", 0}}, 0);
  read_thread_count("threadnc", d.cut_thread_slices, d.cut_threads);
  read_thread_count("threadno", d.dilation_bands, d.dilation_threads);
  d.volume_unit_m3 = define_word("VOLUME UNIT", "mm3", {{"m3", 1}}, 0);
  if (CommandLineRequest.offset_kind == 0)
    d.offset_value = define_length("OFFSET VALUE", "5.0");
  d.stop_key = define_word("STOP KEY", "CTRL", {{"SPACE", 0x20}, {"PAUSE", 0x13}}, 0x11);
  d.escape_key = define_word("ESCAPE KEY", "ESC", {{"BREAK", 0x03}, {"PAUSE", 0x13}}, 0x1B);
  d.perspective = define_word("PERSPECTIVE", "ON", {{"OFF", 0}}, 1);
  d.discoloration_mode = define_word("DISCOLORATION MODE", "OFF", {{"ON", 1}}, 0);
  d.discoloration_upper = define_length("DISCOLORATION UPPER LEVEL", "0.0");
  d.discoloration_lower = define_length("DISCOLORATION LOWER LEVEL", "0.0");
  // A difference request on the command line brings its own values.
  if (!CommandLineRequest.difference) read_difference_keys();
  d.ime_version_new = define_word("IME VERSION", "NEW", {{"OLD", 0}}, 1);
}

void read_define_second_part() {
  DefineSettingsRecord& d = DefineSettings;
  d.view_angle_a = d.view_angle_a_ini = ini_number_float(define_text("ANGLE-A", "315.0"), "315.0");
  d.view_angle_b = d.view_angle_b_ini = ini_number_float(define_text("ANGLE-B", "45.0"), "45.0");
  d.expand_rate = ini_number(define_text("EXPAND RATE", "5.0"), "5.0");
  // A value that is no number does not take the default here: as every size no table is
  // made for, it is refused at start-up (the size decides which pockets exist).
  d.max_magazine = parse_int(define_text("MAX MAGAZINE", "200").c_str());
}

void read_define_last_part() {
  DefineSettingsRecord& d = DefineSettings;
  // A count below 2 thins nothing (the thinning dialog takes 2 or more): the default.
  const int thin = ini_integer(define_text("THIN COUNT", "5"), "5");
  d.thin_count = thin >= 2 ? thin : 5;
  d.thin_x_edge = define_word("THIN X-EDGE", "ADD", {{"ADD", 1}}, 0);
  d.thin_y_edge = define_word("THIN Y-EDGE", "ADD", {{"ADD", 1}}, 0);
}

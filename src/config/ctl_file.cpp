// The controller definition file: keywords at the start of a line, tried in the order of
// one table; the first match handles the line. Every read starts from the reset values.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config/definition_files.h"
#include "config/definition_lines.h"
#include "config/tokens.h"
#include "platform/ascii.h"
#include "platform/files.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/config_codes.h"
#include "records/config_defs.h"
#include "records/nc_codes.h"

namespace {

constexpr size_t kNameCapacity = 256;
constexpr size_t kWaitNameCapacity = 14;
constexpr size_t kStopPatternCapacity = 10;

// Index of the wait entry a following name belongs to; -1 when the code before it was not
// stored (an 11th code) or no code came yet.
int g_last_wait_entry = -1;

// Every controller setting back to its reset value; the fields the table marks "unchanged"
// keep what the previous read gave them when it read the same file, and take their reset
// values too after another file, so nothing of one controller survives into the next.
void reset_controller_settings(const std::string& path) {
  ControllerDefRecord& c = ControllerDef;
  const bool same_file = c.read_path == path;
  std::string name = same_file ? std::move(c.name) : std::string();
  const ControllerDefRecord start;
  int name_length = same_file ? c.name_length : start.name_length;
  float r_tolerance = same_file ? c.r_tolerance : start.r_tolerance;
  float smooth_angle = same_file ? c.smooth_angle : start.smooth_angle;
  float g73_d = same_file ? c.g73_d : start.g73_d, g83_d = same_file ? c.g83_d : start.g83_d;
  free_replace_rules();
  c = ControllerDefRecord{};
  c.read_path = path;
  c.name = std::move(name);
  c.name_length = name_length;
  c.r_tolerance = r_tolerance;
  c.smooth_angle = smooth_angle;
  c.g73_d = g73_d;
  c.g83_d = g83_d;

  WaitMCodeList = {};
  g_last_wait_entry = -1;
  AxisMapping = {};
  ToolOffsetMemory.d_geometry.fill(0.0f);
  ToolOffsetMemory.d_wear.fill(0.0f);
  ToolOffsetMemory.h_geometry.fill(0.0f);
  ToolOffsetMemory.h_wear.fill(0.0f);  // the F table stays
  ReferencePoints = {};
}

// "one character, then skip": the value must not touch the keyword.
int behind_one(const char* line, int c) {
  advance_within(c, line, 1);
  skip_blank_equals(c, line);
  return c;
}

int skipped(const char* line, int c) {
  skip_blank_equals(c, line);
  return c;
}

void on_name(const char* line, int c) {
  std::string text = text_to_line_end(line, behind_one(line, c));
  if (text.size() > kNameCapacity) text.resize(kNameCapacity);
  ControllerDef.name = text;
  ControllerDef.name_length = int(text.size());
}

// Two quoted texts; the quote is whichever of '"' and '\'' comes first.
void on_replace(const char* line, int c) {
  if (ControllerDef.replace_count >= int(ControllerDef.replace_rules.size())) return;
  const char* q1 = std::strpbrk(line + c, "\"'");
  if (!q1) return;
  const char* q2 = std::strchr(q1 + 1, *q1);
  if (!q2 || q2 == q1 + 1) return;  // no find text
  const char* q3 = std::strchr(q2 + 1, *q1);
  const char* q4 = q3 ? std::strchr(q3 + 1, *q1) : nullptr;
  if (!q4) return;
  ReplaceRule& rule = ControllerDef.replace_rules[size_t(ControllerDef.replace_count++)];
  rule.find.assign(q1 + 1, q2);
  rule.replacement.assign(q3 + 1, q4);
}

void on_name_color(const char* line, int c) {
  float v[6];
  read_float_list(c, line, v, 6);
  for (int i = 0; i < 6; ++i) ControllerDef.name_colors[size_t(i)] = saturate_int(v[i]);
}

// The text from the first number character behind the keyword and one further character.
const char* unit_text(const char* line, int c) {
  advance_within(c, line, 1);
  int at = find_number_char(line, c);
  return at < 0 ? "" : line + at;
}

bool begins_with_any(const char* text, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (begins_with_nocase(text, w)) return true;
  return false;
}

void set_divisor(const char* line, int c, int& divisor) {
  const char* t = unit_text(line, c);
  if (begins_with_any(t, {"1/100000", "0.00001", ".00001"}))
    divisor = 100000;
  else if (begins_with_any(t, {"1/1000", "0.001", ".001"}))
    divisor = 1000;
}

void on_unit(const char* line, int c) {
  const char* t = unit_text(line, c);
  ControllerDefRecord& d = ControllerDef;
  if (begins_with_any(t, {"1/10000", "0.0001", ".0001"})) {
    d.unit_value = 0.00005;
    d.unit_count = 10000;
  } else if (begins_with_any(t, {"1/1000", "0.001", ".001"})) {
    d.unit_value = 0.0005;
    d.unit_count = 1000;
  } else if (begins_with_any(t, {"1/100", "0.01", ".01"})) {
    d.unit_value = 0.0005;
    d.unit_count = 100;
  }
}

void on_product(const char* line, int c) {
  c = skipped(line, c);
  ControllerDefRecord& d = ControllerDef;
  if (word_at(line, c, "OSP")) {
    d.controller_type = kOspController;
    d.dialect_osp = 1;
    d.work_offset_index = 0;
  } else if (word_at(line, c, "MAZAK")) {
    d.dialect_mazak = 1;
  } else if (word_at(line, c, "SIEMENS")) {
    d.dialect_siemens = 1;
  } else if (word_at(line, c, "HEIDENHAIN")) {
    d.controller_type = kHeidenhainController;
    d.dialect_heidenhain = 1;
  } else {
    return;
  }
  d.dialect_standard = 0;
}

void on_pre_read(const char* line, int c) {
  for (int i = c; line[i] != '\0'; ++i) {
    if (is_ascii_digit(line[i])) {
      ControllerDef.pre_read = read_digits(line + i);
      return;
    }
  }
  if (word_at(line, skipped(line, c), "NEW")) ControllerDef.pre_read = 10;
}

void on_initial_plane(const char* line, int c) {
  int plane = choose_word(line, skipped(line, c),
                          {{"XY", kPlaneXY}, {"G17", kPlaneXY}, {"ZX", kPlaneZX},
                           {"G18", kPlaneZX}, {"YZ", kPlaneYZ}, {"G19", kPlaneYZ}},
                          0);
  if (plane == 0) return;
  ControllerDef.initial_plane = plane;
  ControllerDef.initial_plane_read = 1;
}

void on_check_char(const char* line, int c) {
  const char* q1 = std::strchr(line + c, '"');
  const char* q2 = q1 ? std::strchr(q1 + 1, '"') : nullptr;
  if (!q2) return;
  ControllerDef.check_chars.assign(q1 + 1, q2);
  ControllerDef.check_char_count = int(ControllerDef.check_chars.size());
}

// Words joined by "+": the first anywhere behind the keyword, each further one behind a "+".
void on_check_radius_offset(const char* line, int c) {
  std::array<int, 4>& r = ControllerDef.check_radius_offset;
  int i = skipped(line, c);
  int len = int(std::strlen(line));
  while (i < len) {
    if (word_at(line, i, "STOP"))
      r[1] = 1;
    else if (word_at(line, i, "LIST"))
      r[2] = 1;
    else if (word_at(line, i, "OPEN"))
      r[2] = 2;
    else if (word_at(line, i, "PENKI"))
      r[3] = 1;
    else {
      ++i;
      continue;
    }
    const char* plus = std::strchr(line + i, '+');
    if (!plus) break;
    i = int(plus - line);
  }
  if (r[1] || r[2] || r[3]) r[0] = 1;
}

void on_tool_offset_memory(const char* line, int c) {
  c = skipped(line, c);
  char letter = line[c];
  if (letter >= 'A' && letter <= 'C') ControllerDef.offset_memory_type = letter - 'A' + 1;
}

// Switch numbers 0 to 9 separated by commas; a place without a number sets nothing.
void on_optional_block_skip(const char* line, int c) {
  ControllerDefRecord& d = ControllerDef;
  for (int at = find_number_char(line, c); at >= 0;) {
    if (line[at] != '\n') {
      int n = saturate_int(parse_number(line + at));
      if (n >= 0 && n <= 9) d.block_skip_on[size_t(n)] = 1;
    }
    const char* comma = std::strchr(line + at, ',');
    at = comma ? find_number_char(line, int(comma - line) + 1) : -1;
  }
  d.block_skip_any = 0;
  for (uint8_t on : d.block_skip_on)
    if (on) d.block_skip_any = 1;
}

// The words behind the first "=", split at blanks, tabs and commas, appended to the list.
void on_stop_character(const char* line, int c) {
  const char* eq = std::strchr(line + c, '=');
  if (!eq) return;
  std::string text = text_to_line_end(eq + 1, 0);
  ControllerDefRecord& d = ControllerDef;
  size_t i = 0;
  while (i < text.size()) {
    size_t n = std::strcspn(text.c_str() + i, " \t,");
    if (n > 0 && d.stop_pattern_count < int(d.stop_patterns.size()))
      d.stop_patterns[size_t(d.stop_pattern_count++)] =
          text.substr(i, std::min(n, kStopPatternCapacity));
    i += n + 1;
  }
}

// A wait file is deleted in the current folder, so only a plain file name is accepted.
bool is_plain_file_name(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

void name_last_wait_entry(const std::string& name) {
  if (g_last_wait_entry < 0) return;
  if (!is_plain_file_name(name)) {
    std::string text = AppState.english_ui
                           ? "The wait file \"" + name +
                                 "\" is not a plain file name; its WAIT M-CODE entry is ignored."
                           : "待ちファイル「" + name +
                                 "」はファイル名だけではないので、その WAIT M-CODE を無視します。";
    message_box(text, "QUARVE2000", MB_OK | MB_ICONWARNING);
    // The entry added last is dropped; it is the last one in the list.
    WaitMCodeList.entries[size_t(g_last_wait_entry)] = {};
    --WaitMCodeList.count;
    g_last_wait_entry = -1;
    return;
  }
  WaitMCodeList.entries[size_t(g_last_wait_entry)].file_name = name.substr(0, kWaitNameCapacity);
}

// Codes and names separated by commas: a number starts an entry with the file "waitfile", a
// text from a letter or "(" names the entry added last.
void on_wait_m_code(const char* line, int c) {
  for (;;) {
    int p = c;
    while (line[p] != '\0' && !is_ascii_letter(line[p]) && line[p] != '(' &&
           !(is_number_char(line[p]) && line[p] != '\n'))
      ++p;
    if (line[p] == '\0') return;
    const char* comma = std::strchr(line + p, ',');
    if (is_ascii_letter(line[p]) || line[p] == '(') {
      std::string name(line + p, comma ? size_t(comma - (line + p)) : std::strlen(line + p));
      while (!name.empty() && std::strchr(" \t\r\n", name.back())) name.pop_back();
      name_last_wait_entry(name);
    } else if (WaitMCodeList.count < int(WaitMCodeList.entries.size())) {
      g_last_wait_entry = WaitMCodeList.count++;
      WaitMCodeList.entries[size_t(g_last_wait_entry)] = {parse_int(line + p), "waitfile"};
    } else {
      g_last_wait_entry = -1;  // an 11th code: neither it nor its name is kept
    }
    if (!comma) return;
    c = int(comma - line) + 1;
  }
}

float first_float(const char* line, int c) {
  float v = 0.0f;
  read_float_at(c, line, v);
  return v;
}

double first_double(const char* line, int c) {
  double v = 0.0;
  read_double_at(c, line, v);
  return v;
}

// "G7" or "G8", one digit and " CLEARANCE".
bool is_cycle_clearance(const char* line) {
  return is_ascii_digit(line[2]) && begins_with_nocase(line + 3, " CLEARANCE");
}

void on_cycle_clearance(const char* line, int) {
  size_t g = size_t(line[1] - '7') * 10 + size_t(line[2] - '0');
  ControllerDef.cycle_clearances[g] = first_double(line, 13);
}

void set_scale_factor(const char* line, int c, size_t axis) {
  ControllerDef.axis_factors[axis] = first_double(line, c);
}

// "SCALE EFFECT(" X, Y or Z (upper case), ")", then "OFF".
void on_scale_effect(const char* line, int c) {
  const char* axis = std::strchr("XYZ", line[c]);
  if (line[c] == '\0' || !axis || line[c + 1] != ')') return;
  if (word_at(line, skipped(line, c + 2), "OFF"))
    ControllerDef.axis_scaling_enabled[size_t(axis - "XYZ")] = 0;
}

void on_char_axis(const char* line, int c, size_t axis) {
  char ch = line[skipped(line, c)];
  if (ch <= ' ' || ch == 0x7F) return;  // no character, or a control byte
  AxisMapping.axis_letters[axis] = ch;
  AxisMapping.axis_codes[axis] = ch;
}

// "X-CODE" (axis 0, letters X and I), "Y-CODE" (1, Y and J), "Z-CODE" (2, Z and K).
void on_axis_code(const char* line, int c, size_t axis) {
  static const char kLetters[] = "XYZ", kCentres[] = "IJK";
  AxisMapping.axis_reversed[axis] = 0;
  c = skipped(line, c);
  int reversed = line[c] == '-';
  if (reversed) ++c;
  const char* target = std::strchr(kLetters, ascii_upper(line[c]));
  if (line[c] == '\0' || !target) return;
  size_t to = size_t(target - kLetters);
  AxisMapping.axis_letters[to] = kLetters[axis];
  AxisMapping.centre_letters[to] = kCentres[axis];
  AxisMapping.axis_reversed[axis] = reversed;
}

// D or H offset n: geometry, then wear behind the first blank, tab or comma.
void read_tool_offset(const char* line, int c, std::array<float, 1000>& geometry,
                      std::array<float, 1000>& wear) {
  int n = read_digits(line + c + 1);
  if (n > 999) return;
  int at = c + 1;
  advance_within(at, line, n > 99 ? 3 : 2);
  float g = 0.0f, w = 0.0f;
  read_float_at(at, line, g);
  int delimiter = at + int(std::strcspn(line + at, " \t,"));
  if (line[delimiter] != '\0') read_float_at(delimiter, line, w);
  geometry[size_t(n)] = g;
  wear[size_t(n)] = w;
}

void read_work_offset(const char* line, int c, int entry) {
  auto& table = ControllerDef.work_offsets;
  if (entry < 0 || entry >= int(table.size())) return;
  double v[3];
  read_double_list(c, line, v, 3);
  table[size_t(entry)] = {v[0], v[1], v[2]};
}

// One memory entry; c is on its kind letter or word.
void read_memory_entry(const char* line, int c) {
  ToolOffsetMemoryRecord& m = ToolOffsetMemory;
  int digits = 0;
  if (word_at(line, c, "D")) {
    read_tool_offset(line, c, m.d_geometry, m.d_wear);
  } else if (word_at(line, c, "H")) {
    read_tool_offset(line, c, m.h_geometry, m.h_wear);
  } else if (word_at(line, c, "F")) {
    int n = read_digits(line + c + 1);
    if (n > 999) return;
    int at = c + 1;
    advance_within(at, line, n > 99 ? 3 : 2);
    m.f_table[size_t(n)] = first_float(line, at);
  } else if (word_at(line, c, "EXOFS")) {
    read_work_offset(line, c + 5, 0);
  } else if (word_at(line, c, "WK")) {
    int n = read_digits(line + c + 2, &digits);
    read_work_offset(line, c + 2 + digits, n);
  } else if (word_at(line, c, "G5")) {
    int n = read_digits(line + c + 2, &digits);
    read_work_offset(line, c + 2 + digits, n - 3);
  } else if (word_at(line, c, "REF-PT")) {
    char k = line[c + 6];
    size_t point = (k >= '1' && k <= '4') ? size_t(k - '1') : 0;
    int at = c + 6;
    advance_within(at, line, 1);
    float v[3];
    read_float_list(at, line, v, 3);
    ReferencePoints.defined[point] = 1;
    ReferencePoints.points[point] = {v[0], v[1], v[2]};
  }
}

void on_eor(const char* line, int c) {
  const char* eq = std::strchr(line + c, '=');
  if (!eq) return;
  const char* p = eq + 1;
  while (*p == ' ') ++p;
  if (*p != '\0' && *p != '\n' && *p != '\r') ControllerDef.eor_char = *p;
}

using Handler = void (*)(const char* line, int cursor);

struct WordValue {
  const char* word;
  int value;
};

// A keyword with its handler, or (handler null) a word value: behind skip_blank_equals the
// first of `words` that matches sets `field`; no match leaves it.
struct CtlKeyword {
  const char* word;
  Handler handle;
  int* field;
  std::vector<WordValue> words;
  bool (*also)(const char* line);  // a further condition on the line, or null
};

CtlKeyword handled(const char* word, Handler handle, bool (*also)(const char*) = nullptr) {
  return {word, handle, nullptr, {}, also};
}

CtlKeyword word_value(const char* word, int& field, std::vector<WordValue> words) {
  return {word, nullptr, &field, std::move(words), nullptr};
}

bool digit_follows(const char* line) { return is_ascii_digit(line[1]); }

ControllerDefRecord& C = ControllerDef;

// The keywords in the order tried; a handler gets the cursor behind the keyword.
const CtlKeyword kKeywords[] = {
    handled("NAME(MAX20)", on_name),
    handled("REPLACE", on_replace),
    handled("NAME COLOR", on_name_color),
    handled("UNIT(SCALE)", [](const char* l, int c) { set_divisor(l, c, C.scale_divisor); }),
    handled("UNIT(DEG)", [](const char* l, int c) { set_divisor(l, c, C.angle_divisor); }),
    handled("UNIT", on_unit, [](const char* l) { return l[4] != '('; }),
    handled("DECIMAL POINT",
            [](const char* l, int c) {
              C.decimal_point_mode =
                  choose_word(l, behind_one(l, c), {{"NORMAL", 3}, {"NO", 0}, {"YES", 1}}, 2);
            }),
    handled("PRODUCT", on_product),
    handled("PRE READ", on_pre_read),
    word_value("ONLY G40", C.only_g40, {{"OFFSET", 1}, {"RESET", 2}}),
    handled("INITIAL PLANE", on_initial_plane),
    word_value("RETURN LEVEL", C.return_level, {{"R", 0}, {"G99", 0}, {"INITIAL", 1}, {"G98", 1}}),
    word_value("CHECK F0", C.check_f0, {{"YES", 1}}),
    handled("R-TOLERANCE", [](const char* l, int c) { C.r_tolerance = first_float(l, c); }),
    word_value("CODE CHECK", C.code_check, {{"YES", 1}}),
    handled("CHECK CHAR", on_check_char),
    handled("CHECK RADIUS OFFSET", on_check_radius_offset),
    word_value("CHECK REVERSE ARC", C.check_reverse_arc, {{"YES", 1}}),
    word_value("CHECK OVER OFFSET", C.check_over_offset, {{"YES", 1}}),
    handled("SMOOTH ANGLE", [](const char* l, int c) { C.smooth_angle = first_float(l, c); }),
    word_value("FEEDRATE", C.feedrate_mode,
               {{"DIRECT", 0}, {"INDIRECT", 1}, {"AUTO1", 2}, {"AUTO2", 3}}),
    handled("TOOL OFFSET MEMORY", on_tool_offset_memory),
    word_value("G10MODE", C.offset_memory_type, {{"FANUC-A", 1}, {"FANUC-B", 2}, {"FANUC-C", 3}}),
    word_value("G92MODE", C.g92_mode, {{"NORMAL", 0}, {"MOVE", 1}}),
    word_value("G49MODE", C.g49_mode, {{"NORMAL", 0}, {"KEEP", 1}}),
    word_value("G00MODE", C.g00_mode,
               {{"LINE", 0}, {"ASYNC1", 1}, {"ASYNC2", 2}, {"ASYNC", 1}, {"UNKNOWN", 9}}),
    word_value("G00PATH", C.g00_path, {{"LINE", 1}}),
    handled("OPTIONAL BLOCK SKIP", on_optional_block_skip),
    handled("STOP CHARACTER", on_stop_character),
    word_value("CONCAVE-ARC FEED", C.concave_arc_feed, {{"KEEP", 0}}),
    word_value("STOP OPTION", ControllerDef.stop_option,
               {{"NONE", 0}, {"NORMAL", 1}, {"M01", 2}, {"SINGLE", 3}, {"DEFINE", 4}}),
    handled("WAIT M-CODE", on_wait_m_code),
    handled("CYCLE(D)", [](const char* l, int c) { C.g73_d = C.g83_d = first_float(l, c); }),
    handled("G73_D", [](const char* l, int c) { C.g73_d = first_float(l, c); }),
    handled("G83_D", [](const char* l, int c) { C.g83_d = first_float(l, c); }),
    handled("G7", on_cycle_clearance, is_cycle_clearance),
    handled("G8", on_cycle_clearance, is_cycle_clearance),
    word_value("CYCLE(L0)", C.cycle_l0_ignore, {{"IGNORE", 1}}),
    word_value("CYCLE(K0)", C.cycle_k0_ignore, {{"IGNORE", 1}}),
    handled("SCALE EFFECT(", on_scale_effect),
    handled("SCALE(X)", [](const char* l, int c) { set_scale_factor(l, c, 0); }),
    handled("SCALE(Y)", [](const char* l, int c) { set_scale_factor(l, c, 1); }),
    handled("SCALE(Z)", [](const char* l, int c) { set_scale_factor(l, c, 2); }),
    handled("ROTATION ANGLE", [](const char* l, int c) { C.rotation_angle = first_double(l, c); }),
    handled("CHAR(X)", [](const char* l, int c) { on_char_axis(l, c, 0); }),
    handled("CHAR(Y)", [](const char* l, int c) { on_char_axis(l, c, 1); }),
    handled("CHAR(Z)", [](const char* l, int c) { on_char_axis(l, c, 2); }),
    handled("X-CODE", [](const char* l, int c) { on_axis_code(l, c, 0); }),
    handled("Y-CODE", [](const char* l, int c) { on_axis_code(l, c, 1); }),
    handled("Z-CODE", [](const char* l, int c) { on_axis_code(l, c, 2); }),
    handled("MEMORY", [](const char* l, int c) { read_memory_entry(l, skipped(l, c)); }),
    handled("EOR", on_eor),
    word_value("D-CODE VALUE", C.d_code_auto, {{"AUTO", 1}}),
    word_value("H-CODE VALUE", C.h_code_auto, {{"AUTO", 1}}),
    word_value("RUN TYPE", ControllerDef.run_type_memory, {{"MEMORY", 1}}),
    word_value("RIGID TAP", C.rigid_tap, {{"ON", 1}}),
    // Short forms of the memory lines, with the number directly behind the letter.
    handled(
        "D", [](const char* l, int) { read_memory_entry(l, 0); }, digit_follows),
    handled(
        "H", [](const char* l, int) { read_memory_entry(l, 0); }, digit_follows),
    handled(
        "F", [](const char* l, int) { read_memory_entry(l, 0); }, digit_follows),
};

void handle_ctl_line(const char* line) {
  for (const CtlKeyword& k : kKeywords) {
    if (!begins_with_nocase(line, k.word) || (k.also && !k.also(line))) continue;
    int cursor = int(std::strlen(k.word));
    if (k.handle) {
      k.handle(line, cursor);
    } else {
      cursor = skipped(line, cursor);
      for (const WordValue& w : k.words) {
        if (word_at(line, cursor, w.word)) {
          *k.field = w.value;
          break;
        }
      }
    }
    return;
  }
}

// After the reset or the read: stale wait files, the panel labels and the axis mapping
// (apply_controller_settings hands over the work offsets and sets the modal plane).
void finish_controller_settings() {
  for (int i = 0; i < WaitMCodeList.count; ++i) {
    const std::string& name = WaitMCodeList.entries[size_t(i)].file_name;
    if (is_plain_file_name(name) && file_exists(name)) remove_file(name);
  }
  for (size_t i = 0; i < 3; ++i)
    AxisMapping.panel_labels[i] = std::string("\t") + AxisMapping.axis_codes[i];
  derive_axis_mapping();
}

// The signed plane code of a pair of coordinate letters.
int plane_code(char first, char second, int sign) {
  const std::array<char, 3>& code = AxisMapping.axis_codes;  // P, Q, R
  if (first == code[0] && second == code[1]) return kPlaneXY * sign;
  if (first == code[1] && second == code[0]) return -kPlaneXY * sign;
  if (first == code[2] && second == code[0]) return kPlaneZX * sign;
  if (first == code[0] && second == code[2]) return -kPlaneZX * sign;
  if (first == code[1] && second == code[2]) return kPlaneYZ * sign;
  return -kPlaneYZ * sign;
}

}  // namespace

void free_replace_rules() {
  for (ReplaceRule& r : ControllerDef.replace_rules) r = {};
  ControllerDef.replace_count = 0;
}

void derive_axis_mapping() {
  AxisMappingRecord& m = AxisMapping;
  const std::array<char, 3>& a = m.axis_letters;
  int s[3];
  for (size_t i = 0; i < 3; ++i) s[i] = m.axis_reversed[i] ? -1 : 1;
  m.plane_codes[0] = plane_code(a[0], a[1], s[0] * s[1]);  // G17: (A, B)
  m.plane_codes[1] = plane_code(a[2], a[0], s[2] * s[0]);  // G18: (C, A)
  m.plane_codes[2] = plane_code(a[1], a[2], s[1] * s[2]);  // G19: (B, C)
  static const int kIndices[3][3] = {{0, 1, 2}, {2, 0, 1}, {1, 2, 0}};
  for (size_t plane = 0; plane < 3; ++plane) {
    if (std::abs(m.plane_codes[plane]) == kPlaneXY) {
      m.x_axis_index = kIndices[plane][0];
      m.y_axis_index = kIndices[plane][1];
      m.z_axis_index = kIndices[plane][2];
    }
  }
}

int read_ctl_file() {
  const std::string& path = DefinitionFiles.ctl_path;
  reset_controller_settings(path);
  record_definition_stamp(path, DefinitionFiles.ctl_time, DefinitionFiles.ctl_size);
  std::FILE* f = open_definition_file(path, DefinitionFiles.ctl_error);
  if (!f) {
    DefinitionFiles.ctl_state = -1;
    finish_controller_settings();
    return -1;
  }
  DefinitionFiles.ctl_state = 1;
  for_each_definition_line(f, [](const char* line) {
    handle_ctl_line(line);
    return true;
  });
  std::fclose(f);
  finish_controller_settings();
  return 1;
}

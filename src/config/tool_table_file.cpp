// The tool table and arbor files. Pocket lines are scanned for keywords at every letter, in
// the order of one table; values follow the definition-file token rules. A post-pass
// adjusts the shifts to the tool base point and makes the initial tool current.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include "config/definition_files.h"
#include "config/definition_lines.h"
#include "config/tokens.h"
#include "platform/ascii.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "records/config_codes.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/config_tools.h"

namespace {

constexpr double kRadiansPerDegree = 0.0174532925199433;
using std::numbers::pi;
// A "CUTTER" of the taper-ball form whose diameter is within this of the taper ball's.
constexpr double kTaperBallDiameterTolerance = 0.00001;
constexpr size_t kArborNameCapacity = 255;  // the name held in 256 bytes

// Tangent of an angle in degrees; exactly 1 at 45.
double tan_deg(double degrees) {
  return degrees == 45.0 ? 1.0 : std::tan(degrees * kRadiansPerDegree);
}

// A side angle of 90 degrees or more (either way) has no finite tangent: such a side is
// taken as straight, without a taper limit.
void drop_impossible_taper(float& side_angle, float& taper_limit) {
  if (std::fabs(side_angle) >= 90.0f) {
    side_angle = 0.0f;
    taper_limit = 0.0f;
  }
}

// "ARBOR3", "ARBOR2" or "ARBOR" at the cursor: its kind (2, 1, 0), or -1.
int arbor_kind_at(const char* line, int c, int* length) {
  static const char* const kWords[] = {"ARBOR", "ARBOR2", "ARBOR3"};
  for (int kind = 2; kind >= 0; --kind) {
    if (word_at(line, c, kWords[kind])) {
      *length = int(std::strlen(kWords[kind]));
      return kind;
    }
  }
  return -1;
}

// An arbor list behind its keyword (one character is consumed first). Returns the cursor.
int read_arbor_list(const char* line, int c, int kind, ArborRecord& a) {
  a = ArborRecord{};
  a.present = 1;
  a.kind = kind;
  advance_within(c, line, 1);
  const int steps = int(a.lengths.size());
  float d = 0.0f;
  read_float_at(c, line, d);
  if (kind == 0) {  // d0, l0, d1, l1, ...: ends before a diameter of 0
    while (a.count < steps && d != 0.0f) {
      size_t i = size_t(a.count++);
      a.diameters[i] = d;
      read_float_after_comma(c, line, a.lengths[i]);
      if (a.count < steps) read_float_after_comma(c, line, d);
    }
  } else if (kind == 1) {  // the same pairs: ends at a length and a next diameter both 0
    while (a.count < steps) {
      float length = 0.0f, next = 0.0f;
      read_float_after_comma(c, line, length);
      read_float_after_comma(c, line, next);
      if (length == 0.0f && next == 0.0f) break;
      size_t i = size_t(a.count++);
      a.diameters[i] = d;
      a.lengths[i] = length;
      d = next;
    }
  } else {  // d0, then triples of length, taper flag and next diameter
    a.diameters[0] = d;
    while (a.count < steps) {
      float length = 0.0f, flag = 0.0f, next = 0.0f;
      read_float_after_comma(c, line, length);
      read_float_after_comma(c, line, flag);
      read_float_after_comma(c, line, next);
      if (length == 0.0f && next == 0.0f) break;
      size_t i = size_t(a.count++);
      a.lengths[i] = length;
      a.taper_flags[i] = saturate_int(flag);
      a.diameters[i + 1] = next;
    }
  }
  return c;
}

// The file name behind "ATL": blanks, tabs, "=" and full-width blanks skipped, up to the
// line end; trailing blanks and tabs are no part of it. Empty when it is too long to hold.
std::string atl_name(const char* line, int c) {
  skip_blank_equals_wide(c, line);
  std::string name = text_to_line_end(line, c);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
  return name.size() > kArborNameCapacity ? std::string() : name;
}

// What one table read needs besides the records.
struct TableReading {
  int max_pocket = 0;  // MAX MAGAZINE, within the allocated arrays
  size_t pocket = 0;   // the current pocket; 0 before the first MAGAZINE line
};

ToolRecord& begin_shape(size_t p) {
  ToolRecord& t = ToolTable.tools[p];
  t = ToolRecord{};
  t.defined = 1;
  return t;
}

// Reads n values and the quoted name behind them; returns where scanning resumes (behind
// the closing quote when there was a name).
int values_and_name(const char* line, int c, float* v, int n, ToolRecord& t) {
  read_float_list(c, line, v, n);
  read_quoted_string(c, line, t.name);
  return t.name ? c + 1 : c;
}

int cutter_type(const ToolRecord& t) {
  double d = t.diameter, r = t.corner_radius;
  bool no_angles = t.bottom_angle == 0.0f && t.side_angle == 0.0f;
  if (d == 2.0 * r && no_angles) return kBallTool;
  if (d > 0.0 && r == 0.0 && no_angles) return kFlatTool;
  if (d > 0.0 && r > 0.0 && no_angles) return kBullNoseTool;
  if (r > 0.0 && t.corner_height == t.corner_radius && t.corner_offset == 0.0f &&
      t.bottom_angle == 0.0f && t.side_angle > 0.0f) {
    if (std::fabs(d - taper_ball_diameter(r, t.side_angle)) < kTaperBallDiameterTolerance)
      return kTaperBallTool;
  }
  return kOtherTool;
}

int on_cutter(const char* line, int c, size_t p) {
  ToolRecord& t = begin_shape(p);
  float v[5];
  read_float_list(c, line, v, 5);
  t.diameter = v[0];
  t.corner_radius = v[1];
  t.corner_offset = v[2];
  t.corner_height = v[3];
  t.bottom_angle = v[4];
  if (t.bottom_angle > 0.0f) read_float_after_semicolon(c, line, t.bottom_limit);
  read_float_after_comma(c, line, t.side_angle);
  if (t.side_angle > 0.0f) read_float_after_semicolon(c, line, t.taper_limit);
  read_float_after_comma(c, line, t.edge_length);
  drop_impossible_taper(t.side_angle, t.taper_limit);
  t.type = cutter_type(t);
  if (t.taper_limit > 0.0f)
    tool_shape_limit(t.diameter, t.corner_radius, t.bottom_angle, t.side_angle, t.edge_length,
                     t.taper_limit);
  read_quoted_string(c, line, t.name);
  return t.name ? c + 1 : c;
}

int on_ball(const char* line, int c, size_t p) {
  ToolRecord& t = begin_shape(p);
  float v[2];
  c = values_and_name(line, c, v, 2, t);
  t.diameter = v[0];
  t.edge_length = v[1];
  t.corner_radius = t.corner_height = v[0] / 2.0f;
  t.type = kBallTool;
  return c;
}

int on_flat(const char* line, int c, size_t p) {
  ToolRecord& t = begin_shape(p);
  float v[2];
  c = values_and_name(line, c, v, 2, t);
  t.diameter = v[0];
  t.edge_length = v[1];
  t.type = (t.name && begins_with_nocase(t.name->c_str(), "KEGAKI")) ? kScribingTool : kFlatTool;
  return c;
}

int on_bull(const char* line, int c, size_t p) {
  ToolRecord& t = begin_shape(p);
  float v[3];
  c = values_and_name(line, c, v, 3, t);
  t.diameter = v[0];
  t.corner_radius = v[1];
  t.edge_length = v[2];
  if (v[1] > 0.0f) {
    t.corner_height = v[1];
    t.corner_offset = v[0] / 2.0f - v[1];
    t.type = kBullNoseTool;
  } else if (v[1] == 0.0f) {
    t.type = kFlatTool;
  } else {
    t.corner_height = -v[1];
    t.type = kOtherTool;
  }
  return c;
}

int on_kegaki(const char* line, int c, size_t p) {
  ToolRecord& t = begin_shape(p);
  float v[2];
  c = values_and_name(line, c, v, 2, t);
  t.diameter = v[0];
  t.edge_length = v[1];
  t.type = kScribingTool;
  return c;
}

int on_taperball(const char* line, int c, size_t p) {
  ToolRecord& t = begin_shape(p);
  read_float_at(c, line, t.corner_radius);
  read_float_after_comma(c, line, t.side_angle);
  read_float_after_semicolon(c, line, t.taper_limit);
  read_float_after_comma(c, line, t.edge_length);
  drop_impossible_taper(t.side_angle, t.taper_limit);
  double r = t.corner_radius;
  t.diameter = finite_float(taper_ball_diameter(r, t.side_angle));
  if (t.taper_limit > 0.0f)
    tool_shape_limit(t.diameter, r, 0.0, t.side_angle, t.edge_length, t.taper_limit);
  t.type = kTaperBallTool;
  read_quoted_string(c, line, t.name);
  return t.name ? c + 1 : c;
}

int on_vertical(const char* line, int c, size_t p) {
  ToolRecord& t = begin_shape(p);
  float v[3];
  c = values_and_name(line, c, v, 3, t);
  t.diameter = v[0];
  t.tip_width = v[1];
  t.edge_length = v[2];
  t.type = kVerticalTool;
  return c;
}

int on_oval(const char* line, int c, size_t p, bool with_radius) {
  ToolRecord& t = begin_shape(p);
  float v[5];
  c = values_and_name(line, c, v, with_radius ? 5 : 4, t);
  t.diameter = v[0];
  t.corner_height = v[1];
  t.corner_offset = v[2];
  t.corner_radius = with_radius ? v[3] : 0.0f;
  t.edge_length = with_radius ? v[4] : v[3];
  t.type = kOvalTool;
  return c;
}

int on_t_throw(const char* line, int c, size_t p) {
  ToolRecord& t = begin_shape(p);
  float v[5];  // D, edge length, R, and two values that are not kept
  c = values_and_name(line, c, v, 5, t);
  t.diameter = v[0];
  t.corner_radius = v[2];
  t.edge_length = std::max(v[1], v[2]);
  t.corner_height = v[2];
  t.corner_offset = v[0] / 2.0f - v[2];
  t.type = v[2] == 0.0f ? kFlatTool : (double(v[0]) == 2.0 * v[2] ? kBallTool : kBullNoseTool);
  return c;
}

int on_radius(const char* line, int c, size_t p) {
  ToolRecord& t = begin_shape(p);
  float v[3];
  c = values_and_name(line, c, v, 3, t);
  t.diameter = v[0];
  t.corner_radius = v[1];
  t.corner_height = v[2];
  t.corner_offset = finite_float(radius_mill_corner_offset(v[0], v[1], v[2]));
  t.edge_length = v[1];
  t.type = kRadiusMillTool;
  return c;
}

// LENGTH keywords: the values into the given slots; the kind only when the pocket's tool is
// no scribing tool. `kind_for_5_and_9` applies to vertical tools and radius mills.
int on_length(const char* line, int c, size_t p, std::initializer_list<size_t> slots, int kind,
              int kind_for_5_and_9) {
  float v[6];
  read_float_list(c, line, v, int(slots.size()));
  ToolLength& l = ToolTable.lengths[p];
  size_t i = 0;
  for (size_t slot : slots) l.values[slot] = v[i++];
  int type = ToolTable.tools[p].type;
  if (type != kScribingTool)
    l.kind = (type == kVerticalTool || type == kRadiusMillTool) ? kind_for_5_and_9 : kind;
  return c;
}

int on_atl(const char* line, int c, size_t p) {
  std::string name = atl_name(line, c);
  if (!name.empty()) read_arbor_file(name, ToolTable.arbors[p]);
  return -1;  // the rest of the line is not scanned
}

float value_behind_one(const char* line, int& c) {
  advance_within(c, line, 1);
  float v = 0.0f;
  read_float_at(c, line, v);
  return v;
}

int on_pen(const char* line, int c, size_t p) {
  int pen = saturate_int(value_behind_one(line, c));
  ToolTable.pens[p] = pen < 1 ? 0 : std::min(pen, 7);
  return c;
}

int on_limit(const char* line, int c, size_t p, int kind) {
  bool with_p = ascii_upper(line[c]) == 'P';
  advance_within(c, line, with_p ? 2 : 1);
  ToolLimit& limit = ToolTable.limits[p];
  limit.kind = kind + (with_p ? 10 : 0);
  double d = ToolTable.tools[p].diameter;
  float v = 0.0f;
  read_float_at(c, line, v);
  if (!std::strchr(line + c, ',')) {
    if (std::strchr(line + c, '%')) percent_of_tool_area(v, d);
    limit.values = {v, v, v, v};
    return c;
  }
  for (size_t i = 0; i < 4; ++i) {
    if (i > 0) read_float_after_comma(c, line, v);
    bool percent =
        i < 3 ? has_percent_before_comma(line + c) != 0 : std::strchr(line + c, '%') != nullptr;
    if (percent) percent_of_tool_area(v, d);
    limit.values[i] = v;
  }
  return c;
}

int on_opt_f(const char* line, int c, size_t p) {
  advance_within(c, line, 1);  // the second character behind the keyword is the direction
  char d = ascii_upper(line[c]);
  size_t dir = d == 'D' ? 3 : d == 'U' ? 2 : d == 'V' ? 1 : 0;
  ToolFeedTable& t = ToolTable.feed_tables[p];
  t.defined[dir] = 1;
  t.count[dir] = 0;
  t.feeds[dir] = {};
  t.thresholds[dir] = {};
  read_float_at(c, line, t.feeds[dir][0]);
  for (size_t i = 0; i < t.thresholds[dir].size(); ++i) {
    float threshold = 0.0f, feed = 0.0f;
    read_float_after_comma(c, line, threshold);
    if (threshold == 0.0f) break;
    t.thresholds[dir][i] = threshold;
    read_float_after_comma(c, line, feed);
    if (feed == 0.0f) break;
    t.feeds[dir][i + 1] = feed;
    ++t.count[dir];
  }
  return c;
}

// A pocket keyword's handler: the cursor behind the keyword in, where scanning resumes out
// (-1: the line ends).
using PocketHandler = int (*)(const char* line, int cursor, size_t pocket);

struct PocketKeyword {
  const char* word;
  PocketHandler handle;
};

// The pocket keywords in the order tried.
const PocketKeyword kPocketKeywords[] = {
    {"CUTTER", on_cutter},
    {"BALL", on_ball},
    {"FLAT", on_flat},
    {"BULL", on_bull},
    {"KEGAKI", on_kegaki},
    {"TAPERBALL", on_taperball},
    {"VERTICAL", on_vertical},
    {"OVALR", [](const char* l, int c, size_t p) { return on_oval(l, c, p, true); }},
    {"OVAL", [](const char* l, int c, size_t p) { return on_oval(l, c, p, false); }},
    {"T-THROW", on_t_throw},
    {"RADIUS", on_radius},
    {"LENGTH2A",
     [](const char* l, int c, size_t p) {
       return on_length(l, c, p, {0, 1, 2, 5}, 12, 2);
     }},
    {"LENGTH2",
     [](const char* l, int c, size_t p) {
       return on_length(l, c, p, {0, 1, 2, 5}, 2, 2);
     }},
    {"LENGTH3A",
     [](const char* l, int c, size_t p) {
       return on_length(l, c, p, {0, 1, 2, 3, 4, 5}, 13, 3);
     }},
    {"LENGTH3",
     [](const char* l, int c, size_t p) {
       return on_length(l, c, p, {0, 1, 2, 3, 4, 5}, 3, 3);
     }},
    {"LENGTH", [](const char* l, int c, size_t p) { return on_length(l, c, p, {0}, 1, 1); }},
    {"ARBOR3",
     [](const char* l, int c, size_t p) { return read_arbor_list(l, c, 2, ToolTable.arbors[p]); }},
    {"ARBOR2",
     [](const char* l, int c, size_t p) { return read_arbor_list(l, c, 1, ToolTable.arbors[p]); }},
    {"ARBOR",
     [](const char* l, int c, size_t p) { return read_arbor_list(l, c, 0, ToolTable.arbors[p]); }},
    {"ATL", on_atl},
    {"SHIFT",
     [](const char* l, int c, size_t p) {
       ToolTable.shifts[p] = value_behind_one(l, c);
       return c;
     }},
    {"PEN", on_pen},
    {"LIMITS", [](const char* l, int c, size_t p) { return on_limit(l, c, p, 2); }},
    {"LIMIT", [](const char* l, int c, size_t p) { return on_limit(l, c, p, 1); }},
    {"OPT-F", on_opt_f},
    {"NAME=", [](const char*, int, size_t) { return -1; }},
};

// Scans a line from the cursor for the keywords of pocket p: tried at the cursor, then at
// each following letter or "("; the line ends on its last character.
void scan_pocket_line(const char* line, int c, size_t p) {
  const int len = int(std::strlen(line));
  for (;;) {
    int next = c + 1;  // no keyword: one character on
    for (const PocketKeyword& k : kPocketKeywords) {
      if (word_at(line, c, k.word)) {
        next = k.handle(line, c + int(std::strlen(k.word)), p);
        break;
      }
    }
    if (next < 0) return;
    c = next;
    while (c < len && !is_ascii_letter(line[c]) && line[c] != '(' && line[c] != '\n') ++c;
    if (c >= len - 1) return;
  }
}

// A MAGAZINE line starts pocket n. Returns false when n is out of range (reading ends).
bool start_pocket(const char* line, TableReading& r) {
  int c = 8;
  float v = 0.0f;
  read_float_at(c, line, v);
  int n = saturate_int(v);
  if (n < 1 || n > r.max_pocket) return false;
  size_t p = size_t(n);
  r.pocket = p;
  ToolTable.highest_pocket = std::max(ToolTable.highest_pocket, n);
  ToolTable.tools[p].defined = 1;
  ToolTable.lengths[p].kind = 0;
  if (ToolTable.default_arbor.present)
    ToolTable.arbors[p] = ToolTable.default_arbor;
  else
    ToolTable.arbors[p].present = 0;
  ToolTable.shifts[p] = 0.0f;
  ToolTable.pens[p] = 0;
  ToolTable.feed_tables[p].defined = {};
  c = 0;
  advance_within(c, line, 10);  // scanning starts at the eleventh character
  skip_blank_equals(c, line);
  scan_pocket_line(line, c, p);
  return true;
}

// A line before the first MAGAZINE line: the default arbor, or nothing.
void read_default_arbor_line(const char* line) {
  int length = 0;
  if (begins_with_nocase(line, "ATL")) {
    std::string name = atl_name(line, 3);
    if (name.empty()) return;
    DefinitionFiles.atl_path = name;
    read_arbor_file(DefinitionFiles.atl_path, ToolTable.default_arbor);
  } else if (int kind = arbor_kind_at(line, 0, &length); kind >= 0) {
    read_arbor_list(line, length, kind, ToolTable.default_arbor);
  }
}

// Handles one line of the tool table; false ends the reading.
bool handle_table_line(const char* line, TableReading& r) {
  if (line[0] == 'I') {  // the initial tool (upper case only)
    int c = 1;
    float v = 0.0f;
    read_float_at(c, line, v);
    int n = saturate_int(v);
    if (n >= 0 && n <= r.max_pocket) CurrentTool.number = CurrentTool.selected_number = n;
    return true;
  }
  if (line[0] == '#') return true;
  if (begins_with_nocase(line, "MAGAZINE")) return start_pocket(line, r);
  if (r.pocket == 0)
    read_default_arbor_line(line);
  else
    scan_pocket_line(line, 0, r.pocket);
  return true;
}

void reset_pockets() {
  for (size_t p = 0; p < ToolTable.tools.size(); ++p) {
    ToolTable.tools[p] = ToolRecord{};
    ToolTable.lengths[p] = ToolLength{};
    ToolTable.arbors[p] = ArborRecord{};
    ToolTable.feed_tables[p] = ToolFeedTable{};
    ToolTable.limits[p] = ToolLimit{};
    ToolTable.shifts[p] = 0.0f;
    ToolTable.pens[p] = 0;
  }
}

void finish_tool_table(const TableReading& r) {
  for (int n = 0; n <= r.max_pocket; ++n) {
    size_t p = size_t(n);
    if (ToolTable.tools[p].type == kScribingTool) ToolTable.lengths[p].kind = 0;
    if (ToolTable.lengths[p].kind == 0) ToolTable.arbors[p].present = 0;
  }
}

}  // namespace

void tool_shape_limit(double diameter, double radius, double bottom_angle, double side_angle,
                      double edge_length, float& limit) {
  double r0 = diameter / 2.0;
  double lower = 2.0 * (r0 + radius * std::sin(side_angle * kRadiansPerDegree) /
                                 tan_deg((bottom_angle + side_angle) / 2.0 + 45.0));
  double upper = 2.0 * (r0 + (edge_length - r0 * tan_deg(bottom_angle)) * tan_deg(side_angle));
  if (!std::isfinite(lower) || !std::isfinite(upper)) return;
  limit = finite_float(std::min(upper, std::max(double(limit), lower)));
}

double taper_ball_diameter(double radius, double side_angle) {
  const double th = side_angle * kRadiansPerDegree;
  return 2.0 * radius * (std::cos(th) + std::sin(th) * std::tan(th) - std::tan(th));
}

double radius_mill_corner_offset(double diameter, double radius, double corner_height) {
  double s = corner_height < radius
                 ? std::sqrt(std::max(
                       0.0, radius * radius - (radius - corner_height) * (radius - corner_height)))
                 : radius;
  return 0.5 * diameter - radius - s;
}

void percent_of_tool_area(float& value, double diameter) {
  value = finite_float(double(value) * diameter * diameter * 0.0025 * pi);
}

int has_percent_before_comma(const char* text) {
  const char* percent = std::strchr(text, '%');
  const char* comma = std::strchr(text, ',');
  return percent && comma && percent < comma ? 1 : 0;
}

int read_arbor_file(std::string& name, ArborRecord& arbor) {
  const bool is_default = &arbor == &ToolTable.default_arbor;
  arbor = ArborRecord{};
  if (name.find('/') == std::string::npos) name = folder_of_path(DefinitionFiles.ttl_path) + name;
  if (!file_exists(name)) {
    std::string found = find_path_nocase(name);  // files made where case does not count
    if (!found.empty()) name = found;
  }
  if (is_default) record_definition_stamp(name, DefinitionFiles.atl_time, DefinitionFiles.atl_size);
  int error = 0;
  std::FILE* f = open_definition_file(name, error);
  if (is_default) DefinitionFiles.atl_error = error;
  if (!f) {
    if (is_default) DefinitionFiles.atl_state = -1;
    return -1;
  }
  if (is_default) DefinitionFiles.atl_state = 1;
  for_each_definition_line(f, [&arbor](const char* line) {
    if (line[0] == '#') return true;
    int length = 0;
    int kind = arbor_kind_at(line, 0, &length);
    if (kind < 0) return true;
    read_arbor_list(line, length, kind, arbor);
    return false;
  });
  std::fclose(f);
  return 1;
}

int read_tool_table() {
  TableReading r;
  r.max_pocket = std::min(DefineSettings.max_magazine, int(ToolTable.tools.size()) - 1);
  reset_pockets();
  DefinitionFiles.atl_state = 0;
  CurrentTool.number = CurrentTool.selected_number = 1;
  ToolTable.highest_pocket = 11;

  const std::string& path = DefinitionFiles.ttl_path;
  record_definition_stamp(path, DefinitionFiles.ttl_time, DefinitionFiles.ttl_size);
  std::FILE* f = open_definition_file(path, DefinitionFiles.ttl_error);
  if (!f) {
    DefinitionFiles.ttl_state = -1;
    return -1;
  }
  DefinitionFiles.ttl_state = 1;
  ToolTable.default_arbor = ArborRecord{};
  for_each_definition_line(f, [&r](const char* line) { return handle_table_line(line, r); });
  std::fclose(f);
  finish_tool_table(r);
  return 1;
}

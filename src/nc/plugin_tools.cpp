/*
 * Asks plug-ins for a tool, its length and its arbor, and puts accepted answers into pocket 0 and
 * CurrentTool. The NC-comment questions for a line and for a file share one routine and the
 * scratch records; the read plug-in has its own path, which also delivers the start point. Around
 * each tool call the paired values are loaded into PluginToolExchange, then decoded by
 * store_tool_result, and derive_tool_dimensions fills in the rest before the record is stored. The
 * profile is rebuilt last, once tool, length and arbor are all in place.
 */
#include "nc/plugin_tools.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "config/definition_files.h"
#include "engine/tool_profile.h"
#include "nc/outbound.h"
#include "records/app_command_line.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/nc.h"
#include "records/plugin.h"
#include "records/run.h"

namespace {

constexpr size_t kNameBuffer = 260;  // the plug-ins' name buffer
// Bit 0 of the taken mask; shifted by 1 for the length and by 2 for the arbor, so three accepted
// answers give 7.
constexpr int kAnswered = 1;

// A plug-in's name answer: at most 259 bytes; empty gives no name.
StringSlot take_name(char (&buffer)[kNameBuffer]) {
  // A plug-in may fill all 260 bytes, so the terminator is forced before the buffer is read as a
  // string.
  buffer[kNameBuffer - 1] = '\0';
  if (buffer[0] == '\0') return std::nullopt;
  return std::string(buffer);
}

// Bounds the upper end alone: 9 becomes 7, while -1 passes through for take_pen to read as "keep
// the current pen".
int32_t contain_pen(int32_t pen) { return std::min(pen, 7); }

void contain_arbor(ArborRecord& arbor) { arbor.count = std::clamp(arbor.count, 0, 10); }

// The exchange pairs as a record holds them (a plug-in that leaves an output unwritten
// gives back the record's value).
void fill_exchange(const ToolRecord& t) {
  PluginToolExchangeRecord& x = PluginToolExchange;
  x.radius_pair = {t.corner_radius, t.second_radius};
  x.bottom_pair = {t.bottom_angle, t.bottom_limit};
  x.side_pair = {t.side_angle, t.taper_limit};
  x.tip_pair = {t.tip_width, t.tslot_value2};
}

// Counterpart of fill_exchange, run after the call: the type code in t decides which second values
// of the pairs are kept.
void store_exchange(ToolRecord& t) {
  const PluginToolExchangeRecord& x = PluginToolExchange;
  store_tool_result(t, x.radius_pair.data(), x.bottom_pair.data(), x.side_pair.data(),
                    x.tip_pair.data());
}

// The current tool takes the answered pen: 0 to 7, a negative pen keeps the current one.
void take_pen(int32_t pen) {
  if (pen < 0) return;
  CurrentTool.pen = pen;
  CurrentTool.pen_byte = uint8_t(2 * pen);
}

// Rebuilds the profile of the plug-in tool: the displayed tool, then the cutting tool.
void make_plugin_tool_current() {
  set_current_tool(0, 1, 0.0);
  set_current_tool(0, 0, WorkModel.pitch);
  if (SaveSettings.view_t) repaint_tool_window();
}

// Lets the per-line and per-file entry points go through the same questions. The tool entry must
// be set, which both callers check; the length and arbor entries may be null.
struct NccomEntries {
  DozoToolFn tool;
  DozoToolLenFn tool_length;
  DozoArborFn arbor;
};

// The three NC-comment questions with `text` (an NC line or the NC file path). A state of
// 2 is not asked. Returns which answers were taken (bit 0 tool, 1 length, 2 arbor).
int ask_nccom(const char* text, const NccomEntries& entry, int32_t& tool_state,
              int32_t& length_state, int32_t& arbor_state) {
  // The states go to the plug-in by pointer and come back as its verdict: 0 or less refuses, above
  // 0 accepts. With states that persist, an answer of 1 is asked again next time, while 2 is taken
  // once and then left alone.
  PluginToolScratchRecord& s = PluginToolScratch;
  PluginToolExchangeRecord& x = PluginToolExchange;
  ToolTableRecord& table = ToolTable;
  int taken = 0;
  if (tool_state != 2) {
    ToolRecord& pocket0 = table.tools[0];
    pocket0.name.reset();
    // The plug-in writes into scratch copies, so a refused answer leaves the dimensions, shift and
    // pen of pocket 0 untouched.
    s.tool = pocket0;
    s.shift = table.shifts[0];
    s.pen = table.pens[0];
    fill_exchange(s.tool);
    char name[kNameBuffer] = {};
    entry.tool(text, &s.tool.type, &s.tool.diameter, x.radius_pair.data(), &s.tool.corner_offset,
               &s.tool.corner_height, x.bottom_pair.data(), x.side_pair.data(),
               x.tip_pair.data(), &s.tool.edge_length, name, &s.shift, &s.pen, &tool_state);
    pocket0.name = take_name(name);
    s.pen = contain_pen(s.pen);
    // Decodes the type code first, because derive_tool_dimensions chooses by the decoded type.
    store_exchange(s.tool);
    if (tool_state > 0) {
      derive_tool_dimensions(s.tool);
      s.tool.defined = 1;
      s.tool.name = pocket0.name;
      pocket0 = s.tool;
      table.shifts[0] = s.shift;
      table.pens[0] = s.pen;
      // The table keeps the unset marker, but the current tool needs a usable number and gets 0.
      CurrentTool.shift = s.shift == table.unset_shift ? 0.0f : s.shift;
      take_pen(s.pen);
      CurrentTool.number = CurrentTool.selected_number = 0;
      // Pocket 0's stored length and arbor come along with the new tool; the two questions below
      // may still replace them.
      CurrentTool.length = table.lengths[0];
      CurrentTool.arbor = table.arbors[0];
      CurrentTool.from_plugin = 1;
      taken |= kAnswered;
    }
  }
  if (entry.tool_length && length_state != 2) {
    s.length = table.lengths[0];
    // Preloads the extra values from the record, so that outputs the plug-in leaves unwritten come
    // back unchanged.
    get_tool_length_fields(s.length, x.extra.data());
    auto& v = s.length.values;
    entry.tool_length(text, &s.length.kind, &v[0], &v[1], &v[2], x.extra.data(), &length_state);
    store_tool_length_result(s.length, x.extra.data());
    if (length_state > 0) {
      table.lengths[0] = CurrentTool.length = s.length;
      taken |= kAnswered << 1;
    }
  }
  if (entry.arbor && arbor_state != 2) {
    s.arbor = table.arbors[0];
    ArborRecord& a = s.arbor;
    entry.arbor(text, &a.present, &a.kind, &a.count, a.diameters.data(), a.lengths.data(),
                a.taper_flags.data(), &arbor_state);
    // The count was written by the plug-in, so it is bounded before the record reaches the table.
    contain_arbor(a);
    if (arbor_state > 0) {
      table.arbors[0] = CurrentTool.arbor = a;
      taken |= kAnswered << 2;
    }
  }
  return taken;
}

// The callers index element 0 of all five lists, so each list must have an entry.
bool pocket0_exists() { return !ToolTable.tools.empty() && !ToolTable.lengths.empty() &&
                               !ToolTable.arbors.empty() && !ToolTable.shifts.empty() &&
                               !ToolTable.pens.empty(); }

}  // namespace

void store_tool_result(ToolRecord& t, const float radius_pair[2], const float bottom_pair[2],
                       const float side_pair[2], const float tip_pair[2]) {
  t.corner_radius = radius_pair[0];
  t.bottom_angle = bottom_pair[0];
  t.side_angle = side_pair[0];
  t.tip_width = tip_pair[0];
  // Decodes the type: 1100 gives type 0 with both limits, 1000 type 0 with the bottom limit alone,
  // 104 type 4 with a taper limit, and 4 type 4 with no limits. A negative code falls under the
  // second branch and stays negative, which the read plug-in path takes as "no tool".
  const int code = t.type;
  if (code == 1100 || code == 1000) {
    t.type = 0;
    t.bottom_limit = bottom_pair[1];
    t.taper_limit = code == 1100 ? side_pair[1] : 0.0f;
  } else if (code < 100) {
    t.bottom_limit = 0.0f;
    t.taper_limit = 0.0f;
  } else {
    t.bottom_limit = 0.0f;
    t.taper_limit = side_pair[1];
    t.type = code - 100;
  }
  if (t.type != 7) {
    t.second_radius = t.tslot_value = t.tslot_value2 = 0.0f;
    return;
  }
  // A T-slot cutter is reduced to a basic type by its lower radius. Diameter 20 with radius 3
  // gives offset 7 and type 3; diameter 10 with radius 5 gives offset 0 and type 1; radius 0 gives
  // type 2.
  const float r = t.corner_radius;
  t.second_radius = radius_pair[1];
  t.tslot_value = tip_pair[0];
  t.tslot_value2 = tip_pair[1];
  t.edge_length = std::max(t.edge_length, r);
  t.corner_height = r;
  t.corner_offset = t.diameter / 2.0f - r;
  // The first tip value now lives in tslot_value, so the copy made in tip_width above is cleared.
  t.tip_width = t.side_angle = t.bottom_angle = 0.0f;
  t.type = r == 0.0f ? 2 : (t.diameter != 2.0f * r ? 3 : 1);
}

void store_tool_length_result(ToolLength& length, const float extra[3]) {
  length.values[5] = extra[0];
  // The kind tested is the one the plug-in answered, not the one it was offered.
  if (length.kind == 3) {
    length.values[3] = extra[1];
    length.values[4] = extra[2];
  }
}

void get_tool_record_fields(const ToolRecord& t, int32_t& type_code, float radius_pair[2],
                            float side_pair[2], float tip_pair[2]) {
  // Type 4 with a taper limit is handed out as 104, which store_tool_result turns back into 4.
  type_code = t.taper_limit > 0.0f ? t.type + 100 : t.type;
  radius_pair[0] = t.corner_radius;
  side_pair[0] = t.side_angle;
  side_pair[1] = t.taper_limit;
  tip_pair[0] = t.tip_width;
}

void get_tool_length_fields(const ToolLength& length, float extra[3]) {
  extra[0] = length.values[5];
  // For other kinds extra[1] and extra[2] are not written and keep the caller's values.
  if (length.kind == 3) {
    extra[1] = length.values[3];
    extra[2] = length.values[4];
  }
}

void derive_tool_dimensions(ToolRecord& t) {
  switch (t.type) {
    case 0:
      if (t.taper_limit > 0.0f)
        tool_shape_limit(t.diameter, t.corner_radius, t.bottom_angle, t.side_angle,
                         t.edge_length, t.taper_limit);
      break;
    case 1:
      // The radius follows from the diameter: 10 gives 5.
      t.corner_radius = t.corner_height = t.diameter / 2.0f;
      break;
    case 3:
      t.corner_offset = t.diameter / 2.0f - t.corner_radius;
      t.corner_height = t.corner_radius;
      break;
    case 4:
      t.bottom_angle = 0.0f;
      // Here the diameter is the derived value, and it must be set before the limit calculation
      // that takes it as input.
      t.diameter = float(taper_ball_diameter(t.corner_radius, t.side_angle));
      if (t.taper_limit > 0.0f)
        tool_shape_limit(t.diameter, t.corner_radius, 0.0, t.side_angle, t.edge_length,
                         t.taper_limit);
      break;
    case 9:
      t.corner_offset =
          float(radius_mill_corner_offset(t.diameter, t.corner_radius, t.corner_height));
      break;
    default:
      break;
  }
}

void query_tool_plugin_for_line() {
  const NccomPluginRecord& plugin = NccomPlugin;
  if (!plugin.tool || !plugin.enabled || !pocket0_exists()) return;
  // Works on a copy, so forcing the terminator does not alter the source line.
  std::array<char, 258> line = NcSourceState.line_buffer;
  line.back() = '\0';
  PluginToolScratchRecord& s = PluginToolScratch;
  // These states persist from line to line, so a question settled with 2 is skipped on later
  // lines.
  const int taken = ask_nccom(line.data(), {plugin.tool, plugin.tool_length, plugin.arbor},
                              s.tool_state, s.length_state, s.arbor_state);
  if (CurrentTool.from_plugin && taken) make_plugin_tool_current();
}

int query_tool_plugin_for_file() {
  const NccomPluginRecord& plugin = NccomPlugin;
  if (!plugin.tool_file || !plugin.enabled || !pocket0_exists()) return 0;
  // Fresh states make each call ask all the available questions and leave the per-line states
  // alone.
  int32_t tool_state = 0, length_state = 0, arbor_state = 0;
  const int taken =
      ask_nccom(NcSelection.path.c_str(),
                {plugin.tool_file, plugin.tool_length_file, plugin.arbor_file}, tool_state,
                length_state, arbor_state);
  // The length and arbor bits do not count here: a mask of 6 can still rebuild the profile, but
  // the function returns 0.
  if (taken & kAnswered) ToolTable.pocket0_from_file = CurrentTool.from_plugin_file = 1;
  if (CurrentTool.from_plugin && taken) make_plugin_tool_current();
  return taken & kAnswered ? 1 : 0;
}

int open_with_read_plugin() {
  const int slot = NcSelection.reader_slot;
  if (slot < 0 || slot >= kPluginSlots) return 0;
  const ReadPluginTableRecord& plugin = ReadPluginTable;
  const size_t k = size_t(slot);
  // Without an open entry the tool and the start point are asked all the same.
  if (plugin.open[k]) plugin.open[k](NcSelection.path.c_str());

  ToolTableRecord& table = ToolTable;
  if (plugin.tool[k] && pocket0_exists()) {
    // The answer goes to pocket 0 only when it is a tool (type 0 or more); "no tool" leaves
    // pocket 0 as it was but for its name, which the answer replaces.
    ToolRecord& pocket0 = table.tools[0];
    pocket0.name.reset();
    ToolRecord t = pocket0;
    // A plug-in that leaves the type unwritten thus delivers type 0, which counts as a tool.
    t.type = 0;
    float shift = table.shifts[0];
    int32_t pen = table.pens[0];
    fill_exchange(t);
    PluginToolExchangeRecord& x = PluginToolExchange;
    char name[kNameBuffer] = {};
    plugin.tool[k](&t.type, &t.diameter, x.radius_pair.data(), &t.corner_offset,
                   &t.corner_height, x.bottom_pair.data(), x.side_pair.data(),
                   x.tip_pair.data(), &t.edge_length, name, &shift, &pen);
    pocket0.name = take_name(name);
    // Must precede the type test, since it turns a code such as 104 into type 4.
    store_exchange(t);
    if (t.type >= 0) {
      derive_tool_dimensions(t);
      t.defined = 1;
      t.name = pocket0.name;
      pocket0 = t;
      // No shift given: the current shift stays, also through the rebuild below.
      table.shifts[0] = shift == table.unset_shift ? CurrentTool.shift : shift;
      table.pens[0] = contain_pen(pen);
      CurrentTool.tool = pocket0;
      // The previous length and arbor belong to another tool, so they are dropped before the
      // plug-in is asked for new ones.
      table.lengths[0].kind = CurrentTool.length.kind = 0;
      table.arbors[0].present = CurrentTool.arbor.present = 0;
      CurrentTool.shift = table.shifts[0];
      take_pen(table.pens[0]);
      CurrentTool.number = CurrentTool.selected_number = 0;
      CurrentTool.from_plugin = 1;
      // There is no answer state here, so the plug-in writes straight into pocket 0. The arbor is
      // asked for only when a length entry exists.
      if (plugin.tool_length[k]) {
        ToolLength& l = table.lengths[0];
        get_tool_length_fields(l, x.extra.data());
        plugin.tool_length[k](&l.kind, &l.values[0], &l.values[1], &l.values[2], x.extra.data());
        store_tool_length_result(l, x.extra.data());
        CurrentTool.length = l;
        if (plugin.arbor[k]) {
          ArborRecord& a = table.arbors[0];
          plugin.arbor[k](&a.present, &a.kind, &a.count, a.diameters.data(), a.lengths.data(),
                          a.taper_flags.data());
          contain_arbor(a);
          CurrentTool.arbor = a;
        }
      }
    }
  }
  if (CurrentTool.from_plugin && pocket0_exists()) make_plugin_tool_current();

  if (!plugin.start_point[k]) return 0;
  // Preset with the present position, so coordinates the plug-in leaves unwritten keep their
  // values.
  std::array<double, 3> start = ToolPosition;
  const int result = plugin.start_point[k](start.data());
  // The point is taken whatever the result says. Start and end are set alike because
  // make_path_move begins the next move at PathMove.end.
  ToolPosition = WorkOffsets.machine_start = start;
  NcMove.start = NcMove.end = PathMove.start = PathMove.end = start;
  return result;
}

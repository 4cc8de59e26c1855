// The tool table: per-pocket tool, length, arbor, feed-table and limit records, the current
// tool, and the tool values that pass to and from the plug-ins.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/config_defs.h"

// A text that may be absent (a quoted name that was not given).
using StringSlot = std::optional<std::string>;

// One tool's description. Types: 1 ball, 2 flat, 3 bull-nose, 4 taper ball, 5 vertical,
// 6 oval, 9 radius mill, 99 scribing tool, 0 other. A T-slot cutter is held as 1, 2 or 3
// with its T-slot values; the type never holds 7.
struct ToolRecord {
  int32_t defined = 0;
  int32_t type = 0;
  float diameter = 0.0f;
  float corner_radius = 0.0f;
  float second_radius = 0.0f;
  float corner_offset = 0.0f;
  float corner_height = 0.0f;
  float bottom_angle = 0.0f;
  float bottom_limit = 0.0f;
  float side_angle = 0.0f;
  float taper_limit = 0.0f;
  float tip_width = 0.0f;
  float tslot_value = 0.0f;
  float tslot_value2 = 0.0f;
  float edge_length = 0.0f;
  StringSlot name;  // the quoted name of the tool line, or none
};

// Kinds: 0 none, 1 LENGTH, 2 LENGTH2, 3 LENGTH3, 12 LENGTH2A, 13 LENGTH3A.
struct ToolLength {
  int32_t kind = 0;
  std::array<float, 6> values{};
};

// Kinds: 0 ARBOR, 1 ARBOR2, 2 ARBOR3. The arrays are handed to plug-ins as they stand.
struct ArborRecord {
  int32_t present = 0;
  int32_t kind = 0;
  int32_t count = 0;
  std::array<float, 11> diameters{};
  std::array<float, 10> lengths{};
  std::array<int32_t, 10> taper_flags{};
};

// The "OPT-F" table per cut direction (0 any, 1 vertical, 2 up-cut, 3 down-cut): a list
// alternating feed and removal-rate threshold, feed 0, threshold 0, ..., feed count.
struct ToolFeedTable {
  std::array<int32_t, 4> defined{};
  std::array<int32_t, 4> count{};
  std::array<std::array<float, 20>, 4> feeds{};
  std::array<std::array<float, 19>, 4> thresholds{};
};

// Kinds: 0 none, 1 LIMIT, 11 LIMIT P, 2 LIMITS, 12 LIMITS P; values by cut direction.
struct ToolLimit {
  int32_t kind = 0;
  std::array<float, 4> values{};
};

static_assert(sizeof(ToolLength) == 28, "ToolLength layout");
static_assert(sizeof(ArborRecord) == 136, "ArborRecord layout");
static_assert(sizeof(ToolFeedTable) == 656, "ToolFeedTable layout");
static_assert(sizeof(ToolLimit) == 20, "ToolLimit layout");

// Per-pocket arrays, index = pocket number; pocket 0 holds a tool given by a plug-in.
struct ToolTableRecord {
  std::vector<uint8_t> used_flags;
  std::vector<ToolRecord> tools;
  std::vector<ToolLength> lengths;
  std::vector<ArborRecord> arbors;
  std::vector<ToolFeedTable> feed_tables;
  std::vector<ToolLimit> limits;
  std::vector<float> shifts;
  std::vector<int32_t> pens;
  ArborRecord default_arbor;
  float unset_shift = -0.0123f;  // a shift value that means no shift was given
  int pocket0_from_file = 0;     // pocket 0 came from the whole-file plug-in query
  int highest_pocket = 11;  // at least 11: the length of the tool window's pocket strip
};
extern ToolTableRecord ToolTable;

// The tool in use: copies of the selected pocket's records.
struct CurrentToolRecord {
  ToolRecord tool;
  ToolLength length;
  ArborRecord arbor;
  ToolFeedTable feed_table;
  float shift = 0.0f;
  int32_t pen = 0;
  uint8_t pen_byte = 0;       // the pen as stored in the cell byte (twice the pen number)
  int number = 1;             // pocket of the tool in the spindle
  int selected_number = 1;    // pocket last selected
  int from_plugin = 0;
  int from_plugin_file = 0;
  AttachmentShape attachment;  // the machine attachment in use (steps grown by clearance)
};
extern CurrentToolRecord CurrentTool;

// The values that pass between a tool record and a plug-in entry.
struct PluginToolExchangeRecord {
  std::array<float, 2> radius_pair{};  // corner radius, second radius (T-slot)
  std::array<float, 2> bottom_pair{};  // bottom angle, bottom limit
  std::array<float, 2> side_pair{};    // side angle, taper limit
  std::array<float, 2> tip_pair{};     // tip width or the two T-slot values
  std::array<float, 3> extra{};        // extra length values
};
extern PluginToolExchangeRecord PluginToolExchange;

// The NC-comment answers before they are accepted, and the per-line answer states
// (2: the plug-in defines no such item; it is not asked again until the interpreter reset
// sets the states back to 0).
struct PluginToolScratchRecord {
  ToolRecord tool;
  ToolLength length;
  ArborRecord arbor;
  float shift = 0.0f;
  int32_t pen = 0;
  int32_t tool_state = 0;
  int32_t length_state = 0;
  int32_t arbor_state = 0;
};
extern PluginToolScratchRecord PluginToolScratch;

// Tools from plug-ins, through in-process fake entry tables: the type-code conversion, the
// derived dimensions, the answer states, the whole-file tool, the read plug-in's tool and
// start point, and answers that overrun their fields.
#include "nc/plugin_tools.h"
#include "config/tool_table.h"
#include "engine/tool_profile.h"
#include "records/app_command_line.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/engine_cut.h"
#include "records/nc.h"
#include "records/plugin.h"
#include "records/run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/engine_records.h"

namespace {

// Scripts a plug-in's answers in one global, `fake`, binds fake entries that copy them out, and
// checks what the program makes of them. An accepted tool goes into pocket 0 of `ToolTable`, from
// there into `CurrentTool`, and ends as the cutting shape in `ToolProfile`, so the tests read all
// three. The comment line and whole-file queries go through `NccomPlugin`, the read plug-in
// through one slot of `ReadPluginTable`. Two tests skip the entries and call the conversion
// functions directly. All these records are global, so the fixture resets them before each test
// and again after it.
constexpr double kDegree = 0.0174532925199433;

// What the fake plug-in answers, and what it was asked.
struct FakeAnswer {
  // The defaults form a complete, accepted answer, a type 1 tool with D 10 and R 5, so a test sets
  // only the fields it is about.
  int32_t type = 1;
  float diameter = 10, corner_offset = 0, corner_height = 0, edge_length = 20;
  float radius_pair[2] = {5, 0}, bottom_pair[2] = {0, 0}, side_pair[2] = {0, 0},
        tip_pair[2] = {0, 0};
  std::string name = "PLUG";
  size_t name_bytes = 0;  // > 0: write this many non-zero bytes, unterminated
  float shift = 1.5f;
  int32_t pen = 4;
  // The three answers are independent: 1 gives a value, 0 gives nothing for this line, and 2 also
  // stops later line queries from asking that entry until its state in `PluginToolScratch` is
  // cleared.
  int32_t state = 1, length_state = 1, arbor_state = 1;
  ToolLength length;
  float extra[3] = {0, 0, 0};
  ArborRecord arbor;
  double start[3] = {0, 0, 0};
  // Handed through as the result of `open_with_read_plugin`; the tests use 7 to tell it from a
  // plain success value.
  int32_t start_result = 1;
  int tool_calls = 0, length_calls = 0, arbor_calls = 0, open_calls = 0;
  std::string text;  // the line or path the plug-in was given
};
// Has to be global because the entries are plain functions with no context argument through which
// a test could pass its answers.
FakeAnswer fake;

// Shared by both kinds of plug-in, whose tool entries differ only in the text argument and the
// state around these fields.
void write_tool(int32_t* type, float* diameter, float radius_pair[2], float* corner_offset,
                float* corner_height, float bottom_pair[2], float side_pair[2],
                float tip_pair[2], float* edge_length, char* name, float* shift,
                int32_t* pen) {
  ++fake.tool_calls;
  *type = fake.type;
  *diameter = fake.diameter;
  // The size comes from the source array, because an array parameter is only a pointer and its
  // `sizeof` would be that of the pointer.
  std::memcpy(radius_pair, fake.radius_pair, sizeof fake.radius_pair);
  *corner_offset = fake.corner_offset;
  *corner_height = fake.corner_height;
  std::memcpy(bottom_pair, fake.bottom_pair, sizeof fake.bottom_pair);
  std::memcpy(side_pair, fake.side_pair, sizeof fake.side_pair);
  std::memcpy(tip_pair, fake.tip_pair, sizeof fake.tip_pair);
  *edge_length = fake.edge_length;
  // `size() + 1` takes the terminating zero along. The `memset` branch writes none, so the
  // receiver has to bound the name itself.
  if (fake.name_bytes) std::memset(name, 'N', fake.name_bytes);
  else std::memcpy(name, fake.name.c_str(), fake.name.size() + 1);
  *shift = fake.shift;
  *pen = fake.pen;
}

void write_length(int32_t* kind, float* v1, float* v2, float* v3, float extra[3]) {
  ++fake.length_calls;
  *kind = fake.length.kind;
  *v1 = fake.length.values[0];
  *v2 = fake.length.values[1];
  *v3 = fake.length.values[2];
  std::memcpy(extra, fake.extra, sizeof fake.extra);
}

// Has no state argument, so it serves directly as the read plug-in's arbor entry, while
// `dozo_arbor` wraps it and adds the state.
void write_arbor(int32_t* present, int32_t* kind, int32_t* count, float d[11], float l[10],
                 int32_t taper[10]) {
  ++fake.arbor_calls;
  *present = fake.arbor.present;
  *kind = fake.arbor.kind;
  *count = fake.arbor.count;
  // Copies the full arrays whatever `count` says, so a test can answer 99 or -5 without this fake
  // reading past its own data.
  std::memcpy(d, fake.arbor.diameters.data(), sizeof(float) * 11);
  std::memcpy(l, fake.arbor.lengths.data(), sizeof(float) * 10);
  std::memcpy(taper, fake.arbor.taper_flags.data(), sizeof(int32_t) * 10);
}

// NC-comment entries (line and file forms alike).
void dozo_tool(const char* text, int32_t* type, float* d, float rp[2], float* co, float* ch,
               float bp[2], float sp[2], float tp[2], float* el, char name[256], float* shift,
               int32_t* pen, int32_t* state) {
  // Only the tool entry records its text. The length and arbor entries ignore theirs, so
  // `fake.text` shows what the tool query was given.
  fake.text = text;
  write_tool(type, d, rp, co, ch, bp, sp, tp, el, name, shift, pen);
  *state = fake.state;
}
void dozo_length(const char*, int32_t* kind, float* v1, float* v2, float* v3, float extra[3],
                 int32_t* state) {
  write_length(kind, v1, v2, v3, extra);
  *state = fake.length_state;
}
void dozo_arbor(const char*, int32_t* present, int32_t* kind, int32_t* count, float d[11],
                float l[10], int32_t taper[10], int32_t* state) {
  write_arbor(present, kind, count, d, l, taper);
  *state = fake.arbor_state;
}

// Read plug-in entries.
void read_open(const char* path) {
  ++fake.open_calls;
  fake.text = path;
}
void read_tool(int32_t* type, float* d, float rp[2], float* co, float* ch, float bp[2],
               float sp[2], float tp[2], float* el, char name[260], float* shift,
               int32_t* pen) {
  write_tool(type, d, rp, co, ch, bp, sp, tp, el, name, shift, pen);
}
// Fills in the point whatever the result is, so the returned number can be chosen freely.
int32_t read_start(double start[3]) {
  std::memcpy(start, fake.start, sizeof fake.start);
  return fake.start_result;
}

class PluginToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_engine_records();
    // Clears the call counters along with the answers; the tests compare absolute counts such as
    // 1, 2 and 3.
    fake = {};
    ASSERT_EQ(alloc_tool_table(), 1);
    WorkModel.pitch = 1.0;
    // A table tool in the spindle before the plug-in speaks.
    ToolTable.tools[3].defined = 1;
    // Type 2, D 6, pen 2 and shift 0.75 all differ from the fake's 1, 10, 4 and 1.5, so each check
    // shows whether the table tool or the plug-in's tool is current.
    ToolTable.tools[3].type = 2;
    ToolTable.tools[3].diameter = 6;
    ToolTable.pens[3] = 2;
    ToolTable.shifts[3] = 0.75f;
    // Number 3 in the spindle makes a later `CurrentTool.number` of 0 proof that pocket 0 took
    // over.
    set_current_tool(3, 0, 1.0);
    CurrentTool.number = CurrentTool.selected_number = 3;
  }
  void TearDown() override { reset_engine_records(); }

  // The line and file forms get the same functions, so a test tells them apart by `fake.text` and
  // by the flags that only the file query sets.
  static void bind_nccom() {
    NccomPlugin.tool = NccomPlugin.tool_file = dozo_tool;
    NccomPlugin.tool_length = NccomPlugin.tool_length_file = dozo_length;
    NccomPlugin.arbor = NccomPlugin.arbor_file = dozo_arbor;
  }
  // Every entry must sit at the index held in `reader_slot`, since the open call looks its
  // functions up there.
  static void bind_reader() {
    NcSelection.reader_slot = 1;
    NcSelection.path = "/nc/part.nc";
    ReadPluginTable.open[1] = read_open;
    ReadPluginTable.tool[1] = read_tool;
    ReadPluginTable.tool_length[1] = write_length;
    ReadPluginTable.arbor[1] = write_arbor;
    ReadPluginTable.start_point[1] = read_start;
  }
  static void set_line(const char* text) {
    // `strncpy` pads the rest of the range with zeros, so a shorter text ends properly and nothing
    // of an earlier line stays behind it.
    std::strncpy(NcSourceState.line_buffer.data(), text, NcSourceState.line_buffer.size() - 1);
  }
};

TEST_F(PluginToolsTest, TypeCodesBecomeToolRecords) {
  // Taper ball of R 2 and side angle 10: D = 2R (cos + sin tan - tan); its taper limit is
  // clamped between 2 (R0 + r sin t / tan(t / 2 + 45)) and 2 (R0 + L tan t).
  const double t = 10 * kDegree;
  // For R 2 and 10 degrees this is 4 * (0.9848 + 0.0306 - 0.1763), about 3.356.
  const double d4 = 4 * (std::cos(t) + std::sin(t) * std::tan(t) - std::tan(t));
  // About 2 * (1.678 + 3.527) = 10.41, well below the 100 given in the first case, so that limit
  // is cut down to this value.
  const double upper = 2 * (d4 / 2 + 20 * std::tan(t));
  // The members up to `tip` are the plug-in's raw answer, those from the second `type` on the
  // record expected from it. The edge length of 20 is the same input for all cases.
  struct Case {
    const char* name;
    int32_t code;
    // The second element of a pair counts only for some codes. Code 1000 takes 4 from `bottom` but
    // leaves the 7 in `side`, 1100 takes both, and 7 keeps the second radius and puts the `tip`
    // pair into the T-slot values.
    float d, radius[2], bottom[2], side[2], tip[2];
    int type;
    float diameter, corner_radius, bottom_limit, taper_limit, second_radius, tslot1, tslot2,
        corner_height, corner_offset, edge_length;
  } cases[] = {
      {"104 with a side limit, clamped", 104, 0, {2, 9}, {0, 0}, {10, 100}, {0, 0},
       4, float(d4), 2, 0, float(upper), 0, 0, 0, 0, 0, 20},
      {"4 has no taper limit to clamp", 4, 0, {2, 9}, {0, 0}, {10, 100}, {0, 0},
       4, float(d4), 2, 0, 0, 0, 0, 0, 0, 0, 20},
      {"7 with R 0 is a flat tool with its T-slot values", 7, 12, {0, 3}, {5, 0}, {5, 0}, {4, 6},
       2, 12, 0, 0, 0, 3, 4, 6, 0, 6, 20},
      {"7 with D = 2R is a ball", 7, 12, {6, 1}, {0, 0}, {0, 0}, {2, 3},
       1, 12, 6, 0, 0, 1, 2, 3, 6, 0, 20},
      {"7 with R 2 of D 12 is a bull nose", 7, 12, {2, 1}, {0, 0}, {0, 0}, {2, 3},
       3, 12, 2, 0, 0, 1, 2, 3, 2, 4, 20},
      {"1000: general tool with a bottom limit", 1000, 10, {0, 0}, {30, 4}, {5, 7}, {0, 0},
       0, 10, 0, 4, 0, 0, 0, 0, 0, 0, 20},
      {"1100: and a taper limit", 1100, 10, {0, 0}, {30, 4}, {5, 11}, {0, 0},
       0, 10, 0, 4, 11, 0, 0, 0, 0, 0, 20},
      {"3 derives its corner centre", 3, 10, {2, 0}, {0, 0}, {0, 0}, {0, 0},
       3, 10, 2, 0, 0, 0, 0, 0, 2, 3, 20},
      {"1 derives R and the centre height", 1, 8, {0, 0}, {0, 0}, {0, 0}, {0, 0},
       1, 8, 4, 0, 0, 0, 0, 0, 4, 0, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ToolRecord r;
    // Before the conversion `type` holds the plug-in's code, which `store_tool_result` replaces by
    // the record's own type: 104 becomes 4, and 7 becomes 1, 2 or 3 depending on R and D.
    r.type = c.code;
    r.diameter = c.d;
    r.edge_length = 20;
    store_tool_result(r, c.radius, c.bottom, c.side, c.tip);
    // Must come after the store, as it works from the converted type and the stored radius. For D
    // 10 and R 2 of type 3 the corner centre ends at height 2 and offset 10 / 2 - 2 = 3.
    derive_tool_dimensions(r);
    EXPECT_EQ(r.type, c.type);
    // Diameter and taper limit may come out of trigonometry, so these two get a tolerance while
    // the other fields compare exactly.
    EXPECT_FLOAT_EQ(r.diameter, c.diameter);
    EXPECT_EQ(r.corner_radius, c.corner_radius);
    EXPECT_EQ(r.bottom_limit, c.bottom_limit);
    EXPECT_NEAR(r.taper_limit, c.taper_limit, 1e-5);
    EXPECT_EQ(r.second_radius, c.second_radius);
    EXPECT_EQ(r.tslot_value, c.tslot1);
    EXPECT_EQ(r.tslot_value2, c.tslot2);
    EXPECT_EQ(r.corner_height, c.corner_height);
    EXPECT_EQ(r.corner_offset, c.corner_offset);
    EXPECT_EQ(r.edge_length, c.edge_length);
  }
  // A T-slot edge length shorter than R is raised to R; its angles and tip width go.
  ToolRecord r;
  r.type = 7;
  r.diameter = 30;
  r.edge_length = 2;
  const float radius[2] = {5, 0}, bottom[2] = {10, 0}, side[2] = {3, 0}, tip[2] = {1, 2};
  store_tool_result(r, radius, bottom, side, tip);
  EXPECT_EQ(r.edge_length, 5.0f);
  EXPECT_EQ(r.bottom_angle, 0.0f);
  EXPECT_EQ(r.side_angle, 0.0f);
  EXPECT_EQ(r.tip_width, 0.0f);
  // A radius mill's corner offset: 0.5 D - R - sqrt(R^2 - (R - h)^2).
  ToolRecord mill;
  mill.type = 9;
  mill.diameter = 20;
  mill.corner_radius = 5;
  mill.corner_height = 2;
  derive_tool_dimensions(mill);
  // R - h is 3 and the root sqrt(25 - 9) is 4, which leaves 10 - 5 - 4 = 1.
  EXPECT_FLOAT_EQ(mill.corner_offset, float(10 - 5 - std::sqrt(25.0 - 9.0)));
}

TEST_F(PluginToolsTest, InverseFieldsAndLengthExtras) {
  ToolRecord t;
  t.type = 4;
  t.corner_radius = 2;
  t.side_angle = 10;
  t.taper_limit = 8;
  t.tip_width = 0.5f;
  int32_t code = 0;
  // -1 marks the elements the call leaves alone; a zero could not be told from a written value.
  float radius[2] = {-1, -1}, side[2] = {-1, -1}, tip[2] = {-1, -1};
  get_tool_record_fields(t, code, radius, side, tip);
  EXPECT_EQ(code, 104);
  EXPECT_EQ(radius[0], 2.0f);
  EXPECT_EQ(radius[1], -1.0f);  // not written
  EXPECT_EQ(side[0], 10.0f);
  EXPECT_EQ(side[1], 8.0f);
  EXPECT_EQ(tip[0], 0.5f);
  EXPECT_EQ(tip[1], -1.0f);
  // The taper limit alone decides between the codes: 8 gave 104, and 0 gives the plain 4.
  t.taper_limit = 0;
  get_tool_record_fields(t, code, radius, side, tip);
  EXPECT_EQ(code, 4);

  ToolLength l;
  l.kind = 3;
  const float extra[3] = {16, 30, 45};
  // The extras are not stored in order: the first goes to `values[5]`, the second to `values[3]`
  // and the third to `values[4]`.
  store_tool_length_result(l, extra);
  EXPECT_EQ(l.values[5], 16.0f);
  EXPECT_EQ(l.values[3], 30.0f);
  EXPECT_EQ(l.values[4], 45.0f);
  float back[3] = {0, 0, 0};
  get_tool_length_fields(l, back);
  EXPECT_EQ(back[1], 30.0f);
  ToolLength l2;
  l2.kind = 2;
  // Kind 2 takes only the first extra; the two others are dropped.
  store_tool_length_result(l2, extra);
  EXPECT_EQ(l2.values[5], 16.0f);
  EXPECT_EQ(l2.values[3], 0.0f);
}

TEST_F(PluginToolsTest, LineQueryMakesPocketZeroCurrent) {
  bind_nccom();
  set_line("(T=BALL10)\n");
  fake.type = 1;
  fake.diameter = 10;
  fake.length.kind = 1;
  fake.length.values = {55, 0, 0, 0, 0, 0};
  fake.arbor.present = 1;
  fake.arbor.count = 1;
  fake.arbor.diameters[0] = 30;
  fake.arbor.lengths[0] = 40;
  query_tool_plugin_for_line();
  EXPECT_EQ(fake.text, "(T=BALL10)\n");
  const ToolRecord& p0 = ToolTable.tools[0];
  EXPECT_EQ(p0.defined, 1);
  EXPECT_EQ(p0.type, 1);
  EXPECT_EQ(p0.corner_radius, 5.0f);
  ASSERT_TRUE(p0.name.has_value());
  EXPECT_EQ(*p0.name, "PLUG");
  EXPECT_EQ(ToolTable.shifts[0], 1.5f);
  EXPECT_EQ(ToolTable.pens[0], 4);
  EXPECT_EQ(CurrentTool.number, 0);
  EXPECT_EQ(CurrentTool.selected_number, 0);
  EXPECT_EQ(CurrentTool.from_plugin, 1);
  EXPECT_EQ(CurrentTool.shift, 1.5f);
  EXPECT_EQ(CurrentTool.pen, 4);
  // The byte is twice the pen number, here 2 * 4.
  EXPECT_EQ(CurrentTool.pen_byte, 8);
  EXPECT_EQ(CurrentTool.length.kind, 1);
  EXPECT_EQ(CurrentTool.arbor.count, 1);
  // The profile was rebuilt for the cutting tool (pitch 1) with the plug-in's lengths.
  EXPECT_EQ(ToolProfile.edge_radius, 5.0);
  EXPECT_EQ(ToolProfile.holder_bottom[0], 55.0);
  // The arbor answer is a diameter and the profile holds radii: 30 becomes 15.
  EXPECT_EQ(ToolProfile.holder_radius[1], 15.0);
  // The current tool keeps its own copy of the name when pocket 0 releases it.
  ToolTable.tools[0].name.reset();
  ASSERT_TRUE(CurrentTool.tool.name.has_value());
  EXPECT_EQ(*CurrentTool.tool.name, "PLUG");
}

TEST_F(PluginToolsTest, SwitchAndAnswerStates) {
  bind_nccom();
  NccomPlugin.enabled = 0;
  query_tool_plugin_for_line();
  EXPECT_EQ(fake.tool_calls, 0);
  EXPECT_EQ(CurrentTool.number, 3);

  NccomPlugin.enabled = 1;
  fake.state = fake.length_state = fake.arbor_state = 0;  // nothing in this line
  fake.name = "";
  query_tool_plugin_for_line();
  // All three entries are asked even though the tool entry reports nothing, since each one has its
  // own state.
  EXPECT_EQ(fake.tool_calls, 1);
  EXPECT_EQ(fake.length_calls, 1);
  EXPECT_EQ(fake.arbor_calls, 1);
  EXPECT_EQ(ToolTable.tools[0].defined, 0);
  EXPECT_FALSE(ToolTable.tools[0].name.has_value());
  EXPECT_EQ(CurrentTool.number, 3);
  EXPECT_EQ(CurrentTool.tool.type, 2);
  EXPECT_EQ(CurrentTool.shift, 0.75f);

  fake.state = fake.length_state = fake.arbor_state = 2;  // defines none from lines
  query_tool_plugin_for_line();
  query_tool_plugin_for_line();
  query_tool_plugin_for_line();
  // Only the first of the three queries reaches the entries, 1 to 2 calls. It stores the answer 2,
  // which holds back the other two.
  EXPECT_EQ(fake.tool_calls, 2);
  EXPECT_EQ(fake.length_calls, 2);
  EXPECT_EQ(fake.arbor_calls, 2);
  PluginToolScratch.tool_state = PluginToolScratch.length_state =
      PluginToolScratch.arbor_state = 0;  // the interpreter reset
  fake.state = fake.length_state = fake.arbor_state = 0;
  query_tool_plugin_for_line();
  EXPECT_EQ(fake.tool_calls, 3);

  // Without its line tool entry the plug-in is not asked at all.
  NccomPlugin.tool = nullptr;
  query_tool_plugin_for_line();
  EXPECT_EQ(fake.tool_calls, 3);
  EXPECT_EQ(fake.length_calls, 3);
}

TEST_F(PluginToolsTest, LengthAloneRebuildsAPluginTool) {
  bind_nccom();
  query_tool_plugin_for_line();  // a ball from the plug-in
  ASSERT_EQ(CurrentTool.from_plugin, 1);
  // The tool entry now gives nothing, so the ball in pocket 0 stays and only the length can cause
  // the rebuild.
  fake.state = 0;
  fake.arbor_state = 0;
  fake.length.kind = 2;
  fake.length.values = {50, 12, 8, 0, 0, 0};
  fake.extra[0] = 20;  // the shank diameter comes as an extra value
  query_tool_plugin_for_line();
  EXPECT_EQ(ToolTable.lengths[0].values[5], 20.0f);
  EXPECT_EQ(ToolProfile.shank_radius, 10.0);
  EXPECT_EQ(ToolProfile.shank_slope, 1.6);
}

TEST_F(PluginToolsTest, FileQuerySetsTheWholeFileTool) {
  bind_nccom();
  NcSelection.path = "/nc/part.nc";
  PluginToolScratch.tool_state = 2;  // the per-line states are neither read nor changed
  EXPECT_EQ(query_tool_plugin_for_file(), 1);
  EXPECT_EQ(fake.text, "/nc/part.nc");
  EXPECT_EQ(ToolTable.pocket0_from_file, 1);
  EXPECT_EQ(CurrentTool.from_plugin_file, 1);
  EXPECT_EQ(CurrentTool.number, 0);
  EXPECT_EQ(PluginToolScratch.tool_state, 2);
  EXPECT_EQ(ToolProfile.edge_radius, 5.0);

  // Clears the flags of the first query, so the 0 checked below belongs to the second one.
  ToolTable.pocket0_from_file = CurrentTool.from_plugin_file = 0;
  fake.state = 0;
  EXPECT_EQ(query_tool_plugin_for_file(), 0);
  EXPECT_EQ(ToolTable.pocket0_from_file, 0);
  NccomPlugin.tool_file = nullptr;
  // Back to an accepting answer, so only the missing file entry can explain the 0.
  fake.state = 1;
  EXPECT_EQ(query_tool_plugin_for_file(), 0);
}

TEST_F(PluginToolsTest, ReadPluginToolAndStartPoint) {
  bind_reader();
  fake.shift = ToolTable.unset_shift;  // no shift given: the current one stays
  fake.length.kind = 1;
  fake.length.values = {70, 0, 0, 0, 0, 0};
  fake.arbor.present = 1;
  fake.arbor.count = 1;
  fake.arbor.diameters[0] = 40;
  fake.arbor.lengths[0] = 20;
  fake.start[0] = 10;
  fake.start[1] = -20;
  fake.start[2] = 150;
  fake.start_result = 7;
  ToolTable.tools[0].name = std::string("OLD");
  EXPECT_EQ(open_with_read_plugin(), 7);
  EXPECT_EQ(fake.open_calls, 1);
  EXPECT_EQ(fake.text, "/nc/part.nc");
  EXPECT_EQ(ToolTable.tools[0].defined, 1);
  EXPECT_EQ(*ToolTable.tools[0].name, "PLUG");
  EXPECT_EQ(CurrentTool.shift, 0.75f);
  EXPECT_EQ(CurrentTool.pen, 4);
  EXPECT_EQ(CurrentTool.number, 0);
  EXPECT_EQ(CurrentTool.from_plugin, 1);
  EXPECT_EQ(CurrentTool.tool.type, 1);
  EXPECT_EQ(CurrentTool.length.values[0], 70.0f);
  EXPECT_EQ(CurrentTool.arbor.diameters[0], 40.0f);
  EXPECT_EQ(ToolProfile.holder_bottom[0], 70.0);
  EXPECT_EQ(ToolProfile.holder_radius[1], 20.0);
  // One start point has to reach the tool position, the machine start and both ends of the program
  // and path moves; otherwise the first move would begin somewhere else.
  EXPECT_EQ(ToolPosition, (ToolPositionRecord{10, -20, 150}));
  EXPECT_EQ(WorkOffsets.machine_start, (std::array<double, 3>{10, -20, 150}));
  EXPECT_EQ(NcMove.start, WorkOffsets.machine_start);
  EXPECT_EQ(NcMove.end, WorkOffsets.machine_start);
  EXPECT_EQ(PathMove.start, WorkOffsets.machine_start);
  EXPECT_EQ(PathMove.end, WorkOffsets.machine_start);

  // A given shift is taken; a negative pen keeps the pen; a negative type gives no tool.
  fake.shift = 2.0f;
  fake.pen = -1;
  EXPECT_EQ(open_with_read_plugin(), 7);
  EXPECT_EQ(CurrentTool.shift, 2.0f);
  EXPECT_EQ(CurrentTool.pen, 4);
  fake.type = -1;
  // A value that would show up in pocket 0 or the current tool if anything of the refused answer
  // were stored.
  fake.shift = 9.0f;
  const int lengths_before = fake.length_calls;
  open_with_read_plugin();
  EXPECT_EQ(fake.length_calls, lengths_before);  // the length only after a tool
  EXPECT_EQ(ToolTable.tools[0].type, 1);         // pocket 0 keeps its tool
  EXPECT_EQ(ToolTable.shifts[0], 2.0f);
  EXPECT_EQ(CurrentTool.tool.type, 1);
  EXPECT_EQ(CurrentTool.shift, 2.0f);

  // Without a start-point entry the result is 0; without an open entry the tool and the
  // start point are asked all the same.
  ReadPluginTable.start_point[1] = nullptr;
  fake.type = 1;
  EXPECT_EQ(open_with_read_plugin(), 0);
  ReadPluginTable.open[1] = nullptr;
  ReadPluginTable.start_point[1] = read_start;
  const int tools_before = fake.tool_calls;
  EXPECT_EQ(open_with_read_plugin(), 7);
  EXPECT_EQ(fake.tool_calls, tools_before + 1);
  NcSelection.reader_slot = -1;
  // With both entries bound again, the result of 0 can only come from the negative slot.
  ReadPluginTable.open[1] = read_open;
  EXPECT_EQ(open_with_read_plugin(), 0);
}

TEST_F(PluginToolsTest, OverrunningAnswersAreContained) {
  bind_nccom();
  fake.name_bytes = 260;  // fills the whole buffer, unterminated
  fake.pen = 50;
  fake.arbor.present = 1;
  fake.arbor.count = 99;
  fake.length.kind = 1;
  query_tool_plugin_for_line();
  ASSERT_TRUE(ToolTable.tools[0].name.has_value());
  // One of the 260 bytes is given up for the terminator.
  EXPECT_EQ(ToolTable.tools[0].name->size(), 259u);
  // Pen 50 is limited to 7, which gives the byte 14, and the arbor count 99 to 10, the number of
  // lengths an arbor can hold.
  EXPECT_EQ(ToolTable.pens[0], 7);
  EXPECT_EQ(CurrentTool.pen_byte, 14);
  EXPECT_EQ(ToolTable.arbors[0].count, 10);
  EXPECT_EQ(CurrentTool.arbor.count, 10);
  EXPECT_TRUE(std::isfinite(ToolProfile.outer_radius));

  bind_reader();
  // The long name and pen 50 are still set, so the read plug-in meets the same limits, and a
  // negative count becomes 0.
  fake.arbor.count = -5;
  open_with_read_plugin();
  EXPECT_EQ(ToolTable.tools[0].name->size(), 259u);
  EXPECT_EQ(ToolTable.pens[0], 7);
  EXPECT_EQ(ToolTable.arbors[0].count, 0);
}

}  // namespace

// The modifier plug-in commands on in-process fakes: PARAMETER 0 ends, a plug-in that asks
// for the basic model without one gets "Please select!" and the refresh, an answer that
// does not fit the layers (or holds heights that are no numbers) brings the work back and
// fails, a good answer is taken; the loader slot of a file name; and loads through a
// loader whose answers are no numbers or whose pitch is outside 0.0001 to 1000.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <cstdint>
#include <vector>

#include "app/menu_commands.h"
#include "engine/engine_records.h"
#include "engine/work_grid.h"
#include "engine/work_state.h"
#include "platform/file_utilities.h"
#include "platform/side_effects.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/plugin.h"
#include "records/reset.h"
#include "records/workfile.h"
#include "workfile/basic_model.h"
#include "workfile/plugin_work.h"
#include "workfile/work_file_fixture.h"

namespace {

int g_param_answer = 1;
int g_mod_calls = 0;
int32_t g_answer_nx = 0;  // 0: the counts as given
double g_answer_pitch = 0.0;  // 0: the pitch as given
int g_answer_nan_at = -1;     // a node whose height becomes NaN
float* g_basic_seen = nullptr;
int g_basic_calls = 0;

void fake_parameter(int32_t* result) { *result = g_param_answer; }
void fake_basic(float* heights) {
  ++g_basic_calls;
  g_basic_seen = heights;
}
// Every height + 1; the counts as asked.
void fake_mod_work(double*, double*, double* pitch, int32_t* nx, int32_t*, float* heights,
                   uint8_t*, int32_t*, int32_t*) {
  ++g_mod_calls;
  for (int k = 0; k < WorkModel.node_count; ++k) heights[k] += 1.0f;
  if (g_answer_nx) *nx = g_answer_nx;
  if (g_answer_pitch != 0.0) *pitch = g_answer_pitch;
  if (g_answer_nan_at >= 0) heights[g_answer_nan_at] = std::nanf("");
}

int g_module = 0;

struct PluginWorkTest : ::testing::Test {
  void SetUp() override {
    reset_all_records();
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    g_param_answer = 1;
    g_mod_calls = 0;
    g_answer_nx = 0;
    g_answer_pitch = 0.0;
    g_answer_nan_at = -1;
    g_basic_seen = nullptr;
    g_basic_calls = 0;
    ModPluginTable.count = 1;
    ModPluginTable.modules[0] = &g_module;
    ModPluginTable.parameter[0] = fake_parameter;
    ModPluginTable.mod_work[0] = fake_mod_work;
    ModPluginTable.names[0] = "fake";
  }
  void TearDown() override {
    free_work_grid();
    reset_all_records();
    side_effects_reset();
  }
  static void make_work(int keep_undo) {
    DmfDataSettings.keep_undo_copy = keep_undo;
    set_grid_geometry(3, 2, 1.0, 10.0, 20.0);
    ASSERT_EQ(alloc_work_grid(1), 1);
    WorkModel.allocated = 1;
    const float h[6] = {1, 2, 3, 4, 5, 6};
    std::copy(h, h + 6, WorkModel.heights);
    fill_cell_bytes();
    WorkModel.top_z = 6.0;
    WorkModel.state = 2;
  }
  static std::vector<float> heights() {
    return {WorkModel.heights, WorkModel.heights + WorkModel.node_count};
  }
};

TEST_F(PluginWorkTest, ParameterZeroAndAnEmptySlotFail) {
  make_work(1);
  g_param_answer = 0;
  dispatch_menu_command(nullptr, kCmdModifierSlot0, 0);
  EXPECT_EQ(g_mod_calls, 0);
  EXPECT_EQ(WorkEditOutcome.failed, 1);  // the plug-in's cancel: not carried out
  EXPECT_EQ(heights(), (std::vector<float>{1, 2, 3, 4, 5, 6}));

  WorkEditOutcome.failed = 0;
  dispatch_menu_command(nullptr, kCmdModifierSlot1, 0);  // slot 1 holds no module
  EXPECT_EQ(WorkEditOutcome.failed, 1);
}

TEST_F(PluginWorkTest, NoBasicModelAsksForOneAndRefreshes) {
  make_work(1);
  ModPluginTable.get_basic_model[0] = fake_basic;
  WorkModel.top_z = 99.0;  // the refresh puts the top right
  dispatch_menu_command(nullptr, kCmdModifierSlot0, 0);
  EXPECT_EQ(g_basic_calls, 1);
  EXPECT_EQ(g_basic_seen, nullptr);
  EXPECT_EQ(g_mod_calls, 0);
  ASSERT_EQ(SideEffects.boxes.size(), 1u);
  EXPECT_EQ(SideEffects.boxes[0].text, "Please select!");
  EXPECT_EQ(SideEffects.boxes[0].caption, "Basic Model");
  EXPECT_DOUBLE_EQ(WorkModel.top_z, 6.0);
  EXPECT_EQ(WorkEditOutcome.failed, 1);

  // With the basic model its heights are handed over and MODWORK runs.
  BasicModel.heights.assign(6, 0.5f);
  BasicModel.node_count = 6;
  note_basic_model_grid();  // made for this work's grid
  WorkEditOutcome.failed = 0;
  dispatch_menu_command(nullptr, kCmdModifierSlot0, 0);
  EXPECT_EQ(g_basic_seen, BasicModel.heights.data());
  EXPECT_EQ(g_mod_calls, 1);
  EXPECT_EQ(heights(), (std::vector<float>{2, 3, 4, 5, 6, 7}));
  EXPECT_DOUBLE_EQ(WorkModel.top_z, 7.0);
  EXPECT_EQ(WorkEditOutcome.failed, 0);
}

TEST_F(PluginWorkTest, AnAnswerThatDoesNotFitBringsTheWorkBack) {
  const struct {
    int32_t nx;
    double pitch;
    int nan_at;
  } answers[] = {
      {1, 0.0, -1},     // below 2
      {4, 0.0, -1},     // more nodes than the layers
      {0, 1e-7, -1},    // a pitch finer than any work may have
      {0, 2000.0, -1},  // and coarser
      {0, 0.0, 2},      // a height that is no number
  };
  for (const int keep_undo : {1, 0}) {
    for (const auto& a : answers) {
      SCOPED_TRACE(::testing::Message() << keep_undo << " " << a.nx << " " << a.pitch << " "
                                        << a.nan_at);
      SetUp();
      make_work(keep_undo);
      g_answer_nx = a.nx;
      g_answer_pitch = a.pitch;
      g_answer_nan_at = a.nan_at;
      ::testing::internal::CaptureStderr();
      dispatch_menu_command(nullptr, kCmdModifierSlot0, 0);
      const std::string err = ::testing::internal::GetCapturedStderr();
      EXPECT_EQ(g_mod_calls, 1);
      EXPECT_EQ(WorkModel.nx, 3);
      EXPECT_EQ(WorkModel.node_count, 6);
      EXPECT_DOUBLE_EQ(WorkModel.max_x, 12.0);
      EXPECT_DOUBLE_EQ(WorkModel.pitch, 1.0);
      EXPECT_NE(err.find("does not fit the work"), std::string::npos) << err;
      EXPECT_EQ(WorkEditOutcome.failed, 1);
      // The undo copy gives the heights back; without it only the scalars return, and a
      // height that is no number becomes the bottom (0).
      if (keep_undo) {
        EXPECT_EQ(heights(), (std::vector<float>{1, 2, 3, 4, 5, 6}));
      } else if (a.nan_at >= 0) {
        EXPECT_EQ(heights(), (std::vector<float>{2, 3, 0, 5, 6, 7}));
      } else {
        EXPECT_EQ(heights(), (std::vector<float>{2, 3, 4, 5, 6, 7}));
      }
      free_work_grid();
    }
  }
}

// The loader slot of a name follows the rule of the work dialog's plug-in filters: the
// text after an entry's dot is a case-insensitive suffix of the name.
TEST(LoaderSlotOfAName, FollowsTheDialogsExtensionRule) {
  reset_all_records();
  static int module_a, module_b;
  LoaderPluginTable.modules[1] = &module_a;
  LoaderPluginTable.extensions[1] = ".A;.BB";
  LoaderPluginTable.modules[2] = &module_b;
  LoaderPluginTable.extensions[2] = ".CLS";
  LoaderPluginTable.extensions[0] = ".DMF";  // no module: never matched
  const struct {
    const char* name;
    int slot;
  } rows[] = {{"X.bb", 1},  {"X.ABB", 1}, {"X.B", -1},     {"x.a", 1},
              {"w.cls", 2}, {"w.TCLS", 2}, {"w.dmf", -1}, {"", -1}};
  for (const auto& r : rows) {
    EXPECT_EQ(match_loader_plugin_slot(r.name), r.slot) << r.name;
    EXPECT_EQ(match_extension_list(LoaderPluginTable.modules[1], r.name,
                                   LoaderPluginTable.extensions[1]) ||
                  match_extension_list(LoaderPluginTable.modules[2], r.name,
                                       LoaderPluginTable.extensions[2]),
              r.slot >= 0)
        << r.name;
  }
  reset_all_records();
}

// A loader plug-in in process: a box of 4 x 2 x 10 at the pitch asked for, every height 5,
// and one height replaced when asked.
struct FakeLoader {
  double pitch = 1.0;
  double max[3] = {4, 2, 10}, min[3] = {0, 0, 0};
  int odd_node = -1;
  float odd_height = 0.0f;
  int loads = 0;
};
FakeLoader g_loader;
int g_loader_module = 0;

void fake_work_size(const char*, double max_corner[3], double min_corner[3], double* pitch) {
  for (int a = 0; a < 3; ++a) {
    max_corner[a] = g_loader.max[a];
    min_corner[a] = g_loader.min[a];
  }
  *pitch = g_loader.pitch;
}
void fake_load_work(const char*, double*, int32_t* nx, int32_t* ny, float* heights, uint8_t*,
                    int32_t*) {
  ++g_loader.loads;
  for (int k = 0; k < *nx * *ny; ++k) heights[k] = 5.0f;
  if (g_loader.odd_node >= 0) heights[g_loader.odd_node % (*nx * *ny)] = g_loader.odd_height;
}

struct LoaderPluginTest : WorkFileTest {
  void SetUp() override {
    WorkFileTest::SetUp();
    g_loader = {};
    LoaderPluginTable.modules[0] = &g_loader_module;
    LoaderPluginTable.extensions[0] = ".fk";
    LoaderPluginTable.get_work_size[0] = fake_work_size;
    LoaderPluginTable.load_work[0] = fake_load_work;
    dir.write("w.fk", "x");
  }
  void TearDown() override {
    LoaderPluginTable = {};
    WorkFileTest::TearDown();
  }
};

// A size answer that is none (a pitch outside 0.0001 to 1000 or no number, a corner that
// is no number or below the other) is refused with "Broken Data?" before the grid is
// touched; a height that is no number is refused after it, and no model remains. The
// range's ends load. As a basic or merge model the same answers are refused as "Data
// Destroyed!", the plug-in's other broken answers there.
TEST_F(LoaderPluginTest, AnswersThatAreNoNumbersAreRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const float finf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    double pitch;
    int corner;  // 0 to 5 max X to min Z, or -1
    double corner_value;
    int odd_node;
    float odd_height;
    int outcome;  // 1 loads, 0 refused before the grid, -1 refused after it
  } cases[] = {
      {"pitch 1e-7", 1e-7, -1, 0, -1, 0, 0},
      {"pitch 1e-300", 1e-300, -1, 0, -1, 0, 0},
      {"pitch 2000", 2000, -1, 0, -1, 0, 0},
      {"pitch NaN", nan, -1, 0, -1, 0, 0},
      {"pitch +inf", inf, -1, 0, -1, 0, 0},
      {"max X +inf", 1.0, 0, inf, -1, 0, 0},
      {"min Z NaN", 1.0, 5, nan, -1, 0, 0},
      {"max Y below min Y", 1.0, 1, -1.0, -1, 0, 0},
      {"+inf height", 1.0, -1, 0, 3, finf, -1},
      {"-inf height", 1.0, -1, 0, 0, -finf, -1},
      {"NaN height", 1.0, -1, 0, 14, std::nanf(""), -1},
      {"pitch 0.0001", 0.0001, 4, 1.9995, -1, 0, 1},  // min Y: 6 rows
      {"pitch 1000", 1000, -1, 0, -1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_work_file_records();
    SetUp();
    make_work(4, 3, 1.0, 10, 20, -5, [](int i) { return float(i) * 0.25f; });
    const std::vector<float> before(WorkModel.heights, WorkModel.heights + WorkModel.node_count);
    auto answer = [&](std::array<double, 3> max, std::array<double, 3> min) {
      std::copy(max.begin(), max.end(), g_loader.max);
      std::copy(min.begin(), min.end(), g_loader.min);
      if (c.corner >= 0) (c.corner < 3 ? g_loader.max : g_loader.min)[c.corner % 3] = c.corner_value;
    };
    answer({4, 2, 10}, {0, 0, 0});
    g_loader.pitch = c.pitch;
    g_loader.odd_node = c.odd_node;
    g_loader.odd_height = c.odd_height;
    EXPECT_EQ(command_line_load(dir.file("w.fk")), 0);
    if (c.outcome == 1) {
      EXPECT_TRUE(SideEffects.boxes.empty());
      EXPECT_EQ(WorkModel.pitch, c.pitch);
      EXPECT_EQ(WorkModel.heights[0], 5.0f);
      continue;
    }
    ASSERT_EQ(SideEffects.boxes.size(), 1u);
    EXPECT_EQ(SideEffects.boxes[0].text.substr(0, 13), "Broken Data?\n");
    EXPECT_EQ(SideEffects.boxes[0].caption, "警告");
    EXPECT_EQ(WorkFileNames.load_refused, 1);
    if (c.outcome == 0) {
      EXPECT_EQ(g_loader.loads, 0);
      EXPECT_EQ(WorkModel.nx, 4);
      EXPECT_EQ(WorkModel.pitch, 1.0);
      EXPECT_EQ(std::vector<float>(WorkModel.heights, WorkModel.heights + WorkModel.node_count),
                before);
    } else {
      EXPECT_EQ(g_loader.loads, 1);
      EXPECT_EQ(WorkModel.state, 0);
      EXPECT_EQ(WorkModel.heights, nullptr);
    }

    // The same answers for a basic and a merge model of the old work.
    // A pitch that is no number is the plug-in's cancel there; its Z corners are not used.
    if (std::isnan(c.pitch) || c.corner % 3 == 2) continue;
    for (int merge : {0, 1}) {
      SCOPED_TRACE(merge ? "merge" : "basic");
      make_work(4, 3, 1.0, 10, 20, -5, [](int i) { return float(i) * 0.25f; });
      answer({13, 22, 10}, {10, 20, 0});  // the work's grid (resampled at another pitch)
      side_effects_reset();
      SideEffects.boxes_to_stderr = false;
      OpenDialogMode.merge = merge;
      EXPECT_EQ(load_basic_model(nullptr, dir.file("w.fk")), 0);
      OpenDialogMode.merge = 0;
      ASSERT_EQ(SideEffects.boxes.size(), 1u);
      EXPECT_EQ(SideEffects.boxes[0].text, "Data Destroyed!");
      EXPECT_TRUE(BasicModel.heights.empty());
      EXPECT_TRUE(MergeModel.heights.empty());
    }
  }
}

}  // namespace

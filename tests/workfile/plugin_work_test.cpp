// The modifier plug-in commands on in-process fakes: PARAMETER 0 ends, a plug-in that asks
// for the basic model without one gets "Please select!" and the refresh, an answer that
// does not fit the layers brings the work back and fails, a good answer is taken; and the
// loader slot of a file name.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "workfile/plugin_work.h"

namespace {

int g_param_answer = 1;
int g_mod_calls = 0;
int32_t g_answer_nx = 0;  // 0: the counts as given
float* g_basic_seen = nullptr;
int g_basic_calls = 0;

void fake_parameter(int32_t* result) { *result = g_param_answer; }
void fake_basic(float* heights) {
  ++g_basic_calls;
  g_basic_seen = heights;
}
// Every height + 1; the counts as asked.
void fake_mod_work(double*, double*, double*, int32_t* nx, int32_t*, float* heights, uint8_t*,
                   int32_t*, int32_t*) {
  ++g_mod_calls;
  for (int k = 0; k < WorkModel.node_count; ++k) heights[k] += 1.0f;
  if (g_answer_nx) *nx = g_answer_nx;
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
  for (const int keep_undo : {1, 0}) {
    for (const int32_t nx : {1, 4}) {  // below 2; more nodes than the layers
      SCOPED_TRACE(::testing::Message() << keep_undo << " " << nx);
      SetUp();
      make_work(keep_undo);
      g_answer_nx = nx;
      ::testing::internal::CaptureStderr();
      dispatch_menu_command(nullptr, kCmdModifierSlot0, 0);
      const std::string err = ::testing::internal::GetCapturedStderr();
      EXPECT_EQ(g_mod_calls, 1);
      EXPECT_EQ(WorkModel.nx, 3);
      EXPECT_EQ(WorkModel.node_count, 6);
      EXPECT_DOUBLE_EQ(WorkModel.max_x, 12.0);
      EXPECT_NE(err.find("does not fit the work"), std::string::npos) << err;
      EXPECT_EQ(WorkEditOutcome.failed, 1);
      // The undo copy gives the heights back; without it only the scalars return.
      if (keep_undo) {
        EXPECT_EQ(heights(), (std::vector<float>{1, 2, 3, 4, 5, 6}));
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

}  // namespace

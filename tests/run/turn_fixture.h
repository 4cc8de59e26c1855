// Shared set-up of the tests of whole runs in the test process (headless, batch mode 0): a
// work of 41 x 31 nodes at pitch 1 from (0, 0), top 0, bottom -20; a tool table of flat
// and ball mills; the tool at (0, 0, 50); the run command given to the main window.
#pragma once
#include <string>
#include <vector>

#include "config/tool_table.h"
#include "engine/tool_profile.h"
#include "engine/work_grid.h"
#include "engine/work_state.h"
#include "platform/side_effects.h"
#include "records/app.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/run.h"
#include "run/run_machining.h"
#include "run/run_fixture.h"
#include "support/run_driver.h"

struct TurnTest : RunTest {
  static constexpr int kNx = 41, kNy = 31;

  void SetUp() override {
    RunTest::SetUp();
    ControllerDef.eor_char = '%';
    DefineSettings.max_magazine = 10;
    ASSERT_EQ(alloc_tool_table(), 1);
    add_tool(1, 2, 4.0);  // flat D4
    add_tool(2, 1, 6.0);  // ball D6
    add_tool(5, 2, 2.0);  // flat D2
    add_tool(7, 1, 4.0);  // ball D4
    make_turn_work();
    set_current_tool(1, 0, WorkModel.pitch);
    CurrentTool.number = CurrentTool.selected_number = 1;
    DefineSettings.move_pitch = 1.0;
    ToolPosition = {0.0, 0.0, 50.0};
  }
  static void add_tool(int pocket, int type, double diameter) {
    ToolRecord t;
    t.defined = 1;
    t.type = type;
    t.diameter = float(diameter);
    t.corner_radius = type == 1 ? float(diameter / 2) : 0.0f;
    t.edge_length = 20.0f;
    ToolTable.tools[size_t(pocket)] = t;
    ToolTable.lengths[size_t(pocket)].kind = 1;
    ToolTable.lengths[size_t(pocket)].values[0] = 40.0f;
  }

  static void make_turn_work() {
    set_grid_geometry(kNx, kNy, 1.0);
    WorkModel.top_z = 0.0;
    WorkModel.bottom_z = -20.0;
    ASSERT_EQ(alloc_work_grid(1), 1);
    WorkModel.allocated = 1;
    WorkModel.state = 0;
    init_work_model_view();
    fill_line_numbers();
    fill_cell_bytes();
  }

  static intptr_t run(uintptr_t id) { return run_machining(AppWindows.main_window, id); }

  void program(const std::string& text) { select_nc("part.nc", text); }

  static float height(int c, int r) { return WorkModel.heights[r * kNx + c]; }
  static std::vector<float> heights() {
    return std::vector<float>(WorkModel.heights, WorkModel.heights + kNx * kNy);
  }
  static int count_below_top() {
    int n = 0;
    for (float h : heights()) n += h < 0.0f;
    return n;
  }
  static int count_events(const std::string& text) {
    int n = 0;
    for (const std::string& e : SideEffects.events) n += e == text;
    return n;
  }
  // The sounds played, as "<name>:<mode>" (0 once, 1 loop, 2 waited for) or "stop".
  static std::vector<std::string> sounds() {
    std::vector<std::string> out;
    for (const SoundRecord& s : SideEffects.sounds)
      out.push_back(s.what == "play" ? s.name + ":" + std::to_string(s.mode) : s.what);
    return out;
  }
};

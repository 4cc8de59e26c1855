// The main window's keyboard through WM_KEYDOWN: the key table (commands posted, state
// changed, nothing for a key whose condition fails), the tilt and turn steps, the zoom box and
// drags, Ctrl's key-up, the clipboard copy, the undo, and the stop key's end of a paused run.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/main_keys.h"
#include "app/main_timers.h"
#include "engine/tool_profile.h"
#include "engine/work_state.h"
#include "platform/files.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "platform/window_backend.h"
#include "records/app_command_line.h"
#include "records/app_hand_tool.h"
#include "records/command_ids.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine_cut.h"
#include "records/nc.h"
#include "records/nc_output.h"
#include "records/nurbs.h"
#include "records/plugin.h"
#include "records/reset.h"
#include "records/run.h"
#include "records/run_reports.h"
#include "records/run_sync.h"
#include "records/workfile.h"
#include "support/temp_dir.h"
#include "view/view_fixture.h"
#include "support/png_reader.h"
#include <sys/stat.h>
#include <cstdio>

namespace {

intptr_t key_proc(void* w, unsigned m, uintptr_t wp, intptr_t lp) {
  if (m == WM_KEYDOWN) return on_main_key_down(w, wp, lp);
  if (m == WM_KEYUP) return on_main_key_up(w, wp, lp);
  return def_window_proc(w, m, wp, lp);
}

class MainKeysTest : public ViewTest {
 public:
  void SetUp() override {
    ViewTest::SetUp();
    reset_all_records();
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    AppState.batch_mode = 0;
    set_view_rect_from_client(800, 600);
    ASSERT_EQ(create_view_back_buffer(800, 600), 1);
    WindowSpec window_desc;
    window_desc.class_name = "KEYS";
    window_desc.proc = key_proc;
    window = create_window(window_desc);
    ASSERT_NE(window, nullptr);
    DefineSettings.expand_rate = 5.0;
  }
  void TearDown() override {
    destroy_window(window);
    side_effects_reset();
    reset_all_records();
    ViewTest::TearDown();
  }
  void key(uintptr_t vk) { send_message(window, WM_KEYDOWN, vk, 0); }
  // The commands posted since the last call.
  std::vector<uintptr_t> commands() {
    std::vector<uintptr_t> out;
    WindowMessage m;
    while (peek_message(m, nullptr, PM_REMOVE) && m.message != WM_QUIT)
      if (m.message == WM_COMMAND) out.push_back(m.wparam);
    return out;
  }
  // Repaints of the view since the last call.
  int repaints() {
    const int n = SideEffects.updates;
    SideEffects.updates = 0;
    return n;
  }
  void hold_ctrl(bool on) {
    SideEffects.keys_down[VK_CONTROL] = on;
    SideEffects.foreground = on;
    set_foreground_window(on ? window : nullptr);
  }
  void* window = nullptr;
  TempDir files;
};

TEST_F(MainKeysTest, CommandKeysPostTheMenuIdsOnlyWhenTheirConditionHolds) {
  int module = 0;
  struct Case {
    const char* name;
    uintptr_t vk;
    int nc_loaded, sim_slot;  // sim_slot: -1 none, else the plug-in slot filled
    int mesh_mode, color_mode;
    float optimize_dots;
    std::vector<uintptr_t> posted;
  } cases[] = {
      {"F5", VK_F5, 1, -1, 0, 1, 1.0f, {kCmdResultMachining}},
      {"F5 without NC data", VK_F5, 0, -1, 0, 1, 1.0f, {}},
      {"F6", VK_F6, 1, -1, 0, 1, 1.0f, {kCmdToolTipPath}},
      {"F7", VK_F7, 1, -1, 0, 1, 1.0f, {kCmdFastResultMachining}},
      {"F8 without a plug-in in slot 0", VK_F8, 1, 1, 0, 1, 1.0f, {}},
      {"F8", VK_F8, 1, 0, 0, 1, 1.0f, {kCmdSimulatorSlot0}},
      {"F8 without NC data", VK_F8, 0, 0, 0, 1, 1.0f, {}},
      {"F9", VK_F9, 1, 1, 0, 1, 1.0f, {kCmdSimulatorSlot1}},
      {"E", 'E', 0, -1, 0, 1, 1.0f, {kCmdEditor}},
      {"H", 'H', 0, -1, 0, 1, 1.0f, {kCmdMeshMode}},
      {"N with OPTIMIZE DOTS 2", 'N', 0, -1, 0, 1, 2.0f, {kCmdOptimizeDrawing}},
      {"N with OPTIMIZE DOTS 1", 'N', 0, -1, 0, 1, 1.0f, {}},
      {"Y by tool pen", 'Y', 0, -1, 0, 0, 1.0f, {kCmdColorByDirection}},
      {"Y by direction", 'Y', 0, -1, 0, 1, 1.0f, {kCmdColorByPen}},
      {"Y with the mesh display", 'Y', 0, -1, 1, 0, 1.0f, {}},
      {"G without a paused run", 'G', 1, -1, 0, 1, 1.0f, {}},
      {"an unused key", 'Q', 1, -1, 0, 1, 1.0f, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NcSelection.loaded = c.nc_loaded;
    SimPluginTable.modules = {};
    if (c.sim_slot >= 0) SimPluginTable.modules[size_t(c.sim_slot)] = &module;
    DefineSettings.mesh_mode = c.mesh_mode;
    DefineSettings.color_mode = c.color_mode;
    DefineSettings.optimize_dots = c.optimize_dots;
    key(c.vk);
    EXPECT_EQ(commands(), c.posted);
    EXPECT_EQ(repaints(), 0);
  }
  // Nothing at all while the zoom box is active; only Ctrl during a drag.
  NcSelection.loaded = 1;
  ZoomBox.active = 1;
  key(VK_F5);
  key(VK_CONTROL);
  EXPECT_TRUE(commands().empty());
  EXPECT_EQ(MouseState.ctrl_down, 0);
  ZoomBox.active = 0;
  MouseState.view_drag = 1;
  MouseState.mode = 11;
  key(VK_F5);
  key(VK_CONTROL);
  EXPECT_TRUE(commands().empty());
  EXPECT_EQ(MouseState.ctrl_down, 1);
  EXPECT_EQ(MouseState.mode, 12);
  send_message(window, WM_KEYUP, VK_CONTROL, 0);
  EXPECT_EQ(MouseState.ctrl_down, 0);
  EXPECT_EQ(MouseState.mode, 11);
  MouseState.view_drag = 0;
  MouseState.mode = 13;
  send_message(window, WM_KEYUP, VK_CONTROL, 0);
  EXPECT_EQ(MouseState.mode, 11);
  // The light tool (mode 14) keeps Ctrl out.
  MouseState.mode = 14;
  key(VK_CONTROL);
  EXPECT_EQ(MouseState.ctrl_down, 0);
}

TEST_F(MainKeysTest, ViewKeysSetTheAnglesAndRedrawOnlyOnAChange) {
  DefineSettings.view_angle_a = 0.0f;
  DefineSettings.view_angle_b = 45.0f;
  key('1');
  EXPECT_EQ(DefineSettings.view_angle_a, 225.0f);
  EXPECT_EQ(repaints(), 1);
  key(VK_NUMPAD0 + 1);  // the same angle again: no redraw
  EXPECT_EQ(repaints(), 0);
  MouseState.ctrl_down = 1;  // with Ctrl it is applied again
  key('1');
  EXPECT_EQ(repaints(), 1);
  MouseState.ctrl_down = 0;

  struct Turn {
    uintptr_t vk;
    float a_before, a_after;
  } turns[] = {{'2', 0, 135}, {'3', 0, 45}, {'4', 0, 315}, {'5', 10, 355}, {'5', 30, 15},
               {'6', 350, 5},  {'7', 270, 90}, {VK_NUMPAD0 + 7, 90, 270}};
  for (const Turn& t : turns) {
    DefineSettings.view_angle_a = t.a_before;
    key(t.vk);
    EXPECT_EQ(DefineSettings.view_angle_a, t.a_after) << char(t.vk) << " from " << t.a_before;
    EXPECT_EQ(repaints(), 1);
  }
  struct Both {
    uintptr_t vk;
    float a, b;
  } both[] = {{'8', 0, 90}, {'9', 270, 90}, {'0', 0, 0}};
  for (const Both& t : both) {
    DefineSettings.view_angle_a = 100.0f;
    key(t.vk);
    EXPECT_EQ(DefineSettings.view_angle_a, t.a);
    EXPECT_EQ(DefineSettings.view_angle_b, t.b);
    EXPECT_EQ(repaints(), 1);
    key(t.vk);  // already there
    EXPECT_EQ(repaints(), 0);
  }

  // U and D: 90, 85, 75, ..., 15, 5, 0 and back; no redraw at the ends.
  DefineSettings.view_angle_b = 90.0f;
  std::vector<float> down;
  for (int i = 0; i < 11; ++i) {
    key('U');
    down.push_back(DefineSettings.view_angle_b);
  }
  EXPECT_EQ(down, (std::vector<float>{85, 75, 65, 55, 45, 35, 25, 15, 5, 0, 0}));
  repaints();
  key('U');
  EXPECT_EQ(repaints(), 0);
  std::vector<float> up;
  for (int i = 0; i < 10; ++i) {
    key('D');
    up.push_back(DefineSettings.view_angle_b);
  }
  EXPECT_EQ(up, (std::vector<float>{5, 15, 25, 35, 45, 55, 65, 75, 85, 90}));
  key('D');
  EXPECT_EQ(repaints(), 10);  // ten steps up; the one at 90 does not redraw

  // R: the angles of the INI file again.
  DefineSettings.view_angle_a_ini = 315.0f;
  DefineSettings.view_angle_b_ini = 30.0f;
  key('R');
  EXPECT_EQ(DefineSettings.view_angle_a, 315.0f);
  EXPECT_EQ(DefineSettings.view_angle_b, 30.0f);
  EXPECT_EQ(ViewState.turn, 315.0);
}

TEST_F(MainKeysTest, WorkKeysNeedAWork) {
  // Without a work: W, S, M, @, F, B do nothing and redraw nothing.
  const double scale = ViewState.scale;
  const int perspective = DefineSettings.perspective;
  for (uintptr_t vk : {uintptr_t('W'), uintptr_t('S'), uintptr_t('M'), uintptr_t(VK_OEM_3),
                       uintptr_t('F')}) {
    key(vk);
    EXPECT_EQ(repaints(), 0) << char(vk);
  }
  EXPECT_EQ(ViewState.scale, scale);
  EXPECT_EQ(DefineSettings.perspective, perspective);

  make_work(8, 6, 1.0, 10.0, 0.0);
  WorkModel.state = 1;
  ViewState.scale = 2.0;
  key('W');
  EXPECT_EQ(ViewState.scale, 10.0);
  key('S');
  EXPECT_EQ(ViewState.scale, 2.0);
  EXPECT_EQ(repaints(), 2);
  key(VK_OEM_3);  // "@"
  EXPECT_EQ(DefineSettings.perspective, perspective ? 0 : 1);
  EXPECT_EQ(repaints(), 1);

  // T switches the tool display and sets the current tool again.
  const int shown = DefineSettings.tool_display;
  key('T');
  EXPECT_EQ(DefineSettings.tool_display, shown ? 0 : 1);
  EXPECT_EQ(repaints(), 1);

  // I swaps the tool position with the second one (no full redraw).
  DefineSettings.tool_display = 1;
  ToolPosition = {1, 2, 3};
  ToolPositionAlternate = {4, 5, 6};
  key('I');
  EXPECT_EQ(ToolPosition, (ToolPositionRecord{4, 5, 6}));
  EXPECT_EQ(ToolPositionAlternate, (ToolPositionAlternateRecord{1, 2, 3}));
  EXPECT_EQ(repaints(), 0);
  EXPECT_GE(side_effect_event_index("view:redraw_tool"), 0);
  // J only after an interference point was recorded.
  key('J');
  EXPECT_EQ(ToolPosition, (ToolPositionRecord{4, 5, 6}));
  InterferencePoint.tool = 2;
  InterferencePoint.position = {7, 8, 9};
  key('J');
  EXPECT_EQ(ToolPosition, (ToolPositionRecord{7, 8, 9}));

  // P paints once at full detail and keeps the mesh settings; Ctrl+P writes "tmp.png" and
  // opens it, without a repaint.
  DefineSettings.mesh_mode = 2;
  repaints();
  key('P');
  EXPECT_EQ(repaints(), 1);
  EXPECT_EQ(DefineSettings.mesh_mode, 2);
  hold_ctrl(true);
  key('P');
  hold_ctrl(false);
  EXPECT_EQ(repaints(), 0);
  EXPECT_EQ(DefineSettings.mesh_mode, 2);
  EXPECT_GE(side_effect_event_index("open:tmp.png"), 0);
  EXPECT_TRUE(SideEffects.boxes.empty());
  {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    EXPECT_TRUE(read_png_rgb("tmp.png", w, h, rgb));
    EXPECT_EQ(w, 800 - ViewSurface.view_rect.left);
  }
  // tmp.png cannot be written: the box captioned with it, nothing opened.
  ASSERT_EQ(std::remove("tmp.png"), 0);
  ASSERT_EQ(::mkdir("tmp.png", 0700), 0);
  SideEffects.events.clear();
  SideEffects.boxes.clear();
  hold_ctrl(true);
  key('P');
  hold_ctrl(false);
  EXPECT_LT(side_effect_event_index("open:tmp.png"), 0);
  ASSERT_EQ(SideEffects.boxes.size(), 1u);
  EXPECT_EQ(SideEffects.boxes[0].caption, "tmp.png");
  ::rmdir("tmp.png");

  // "+" on the keypad and on the main keys: the difference display once a basic model is
  // named (loaded first).
  key(VK_ADD);
  EXPECT_LT(side_effect_event_index("basic-model:load"), 0);
  BasicModel.file_name = files.path + "/basic.dmf";
  key(VK_ADD);
  EXPECT_GE(side_effect_event_index("basic-model:load"), 0);
}

TEST_F(MainKeysTest, TheCharacterOfTheKeyEventChoosesTheRow) {
  // Shift+2 on a US keyboard gives "@": the perspective row, not the "2" row.
  make_work(8, 6, 1.0, 10.0, 0.0);
  WorkModel.state = 1;
  DefineSettings.view_angle_a = 0.0f;
  const int perspective = DefineSettings.perspective;
  WindowMessage m;
  m.window = window;
  m.message = WM_KEYDOWN;
  m.wparam = '2';
  m.character = '@';
  post_input_message(m);
  WindowMessage taken;
  while (peek_message(taken, nullptr, PM_REMOVE))
    if (taken.message == WM_KEYDOWN) dispatch_message(taken);
  EXPECT_EQ(DefineSettings.perspective, perspective ? 0 : 1);
  EXPECT_EQ(DefineSettings.view_angle_a, 0.0f);
  // Without a character the virtual key's own: "2".
  key('2');
  EXPECT_EQ(DefineSettings.view_angle_a, 135.0f);
}

TEST_F(MainKeysTest, CtrlCCopiesTheViewAndCUndoesTheWork) {
  make_work(8, 6, 0.5, 10.0, 0.0);
  WorkModel.state = 1;
  DmfDataSettings.keep_undo_copy = 1;
  // Ctrl+C: the view rectangle of the back buffer on the clipboard; nothing redrawn.
  const PanelRect& v = ViewSurface.view_rect;
  set_pixel(ViewSurface.back_buffer, v.left + 3, v.top + 4, 0xFF123456u);
  hold_ctrl(true);
  key('C');
  hold_ctrl(false);
  Surface image;
  ASSERT_EQ(get_clipboard_image(image), 1);
  EXPECT_EQ(image.width, v.right - v.left);
  EXPECT_EQ(image.height, v.bottom - v.top);
  EXPECT_EQ(get_pixel(image, 3, 4), 0xFF123456u);
  EXPECT_EQ(repaints(), 0);

  // B keeps an undo copy; C brings it back with its counts, pitches and coordinates.
  key('B');
  height(2, 3) = 1.0f;
  WorkModel.coord_table.assign(WorkModel.coord_table.size(), -1.0);
  DefineSettings.work_pitch = 9.0;
  DefineSettings.move_pitch_auto = 1;
  DefineSettings.move_pitch_factor = 2.0;
  WorkModel.pitch_squared = 0.0;
  key('C');
  EXPECT_EQ(height(2, 3), 10.0f);
  EXPECT_EQ(WorkModel.node_count, 48);
  EXPECT_EQ(WorkModel.last_col, 7);
  EXPECT_EQ(WorkModel.last_row, 5);
  EXPECT_EQ(WorkModel.coord_table[7], 3.5);
  EXPECT_EQ(DefineSettings.work_pitch, 0.5);
  EXPECT_EQ(DefineSettings.move_pitch, 1.0);
  EXPECT_EQ(WorkModel.pitch_squared, 0.25);
  EXPECT_GE(SideEffects.updates, 1);
  // Without an undo copy (DATA_LEVEL 3 or 4) C does nothing.
  DmfDataSettings.keep_undo_copy = 0;
  height(2, 3) = 1.0f;
  key('C');
  EXPECT_EQ(height(2, 3), 1.0f);
}

TEST_F(MainKeysTest, XStartsTheProgramAgainWithItsOptionWords) {
  AppPaths.program_path = "/opt/quarve/quarve";
  ExecSelfSettings.option = "-a \"two words\" ;rm x";
  key('X');
  ASSERT_EQ(SideEffects.spawns.size(), 1u);
  EXPECT_EQ(SideEffects.spawns[0].program, "/opt/quarve/quarve");
  EXPECT_EQ(SideEffects.spawns[0].args, (std::vector<std::string>{"-a", "two words", ";rm", "x"}));
}

// F2: the tool table (and the ATC table first when there is one) in their editor, each path
// one argument whatever it holds.
TEST_F(MainKeysTest, F2OpensTheToolTablesEachPathOneArgument) {
  const std::string editor = dir.file("tool editor");
  dir.write("tool editor", "");
  ASSERT_EQ(::chmod(editor.c_str(), 0700), 0);
  ExecEditorSettings.ttl_editor = editor;
  DefinitionFiles.ttl_path = "/a b/tools; x.ttl";
  key(VK_F2);
  ASSERT_EQ(SideEffects.spawns.size(), 1u);
  EXPECT_EQ(SideEffects.spawns[0].program, editor);
  EXPECT_EQ(SideEffects.spawns[0].args, std::vector<std::string>{"/a b/tools; x.ttl"});
  DefinitionFiles.atl_path = "/a b/c.atl";
  key(VK_F2);
  ASSERT_EQ(SideEffects.spawns.size(), 3u);
  EXPECT_EQ(SideEffects.spawns[1].args, std::vector<std::string>{"/a b/c.atl"});
  EXPECT_EQ(SideEffects.spawns[2].args, std::vector<std::string>{"/a b/tools; x.ttl"});
  EXPECT_TRUE(SideEffects.boxes.empty());
}

// The stop key on a paused run, and the G key beside it.
class PausedRunKeysTest : public MainKeysTest {
 public:
  void park(int fast) {
    RunState.resumable = 1;
    RunState.run_mode = kRunReal;
    RunState.fast_run = fast;
    RunState.external_wait = 0;
    MainTimers.timer5 = set_timer(window, kTimerPausedRun, 500);
    nc_path = files.path + "/job.nc";
    std::FILE* f = std::fopen(nc_path.c_str(), "w");
    std::fputs("G0X0\n", f);
    std::fclose(f);
    NcSelection.reader_slot = -1;
    NcSourceState.nc_file = std::fopen(nc_path.c_str(), "r");
    NurbsCurve.knots.assign(8, 1.0);
    NurbsCurve.allocated = 1;
    TempOutput out;
    ASSERT_EQ(temp_output_open(out, files.path + "/OPTNC.NC"), 1);
    NcOutputState.opt_nc_file = out.file;
    NcOutputState.opt_nc_path = out.target;
    NcOutputState.opt_nc_temp_path = temp_path = out.temp_path;
    RunControl.nc_outputs_open = 1;
    DefineSettings.tool_clearance_mode = 2;
    DefineSettings.tool_clearance = 0.25;
    ToolProfile.tool_clearance_margin = 0.0;
  }
  std::string nc_path, temp_path;
};

TEST_F(PausedRunKeysTest, StopKeyEndsThePausedRunAndCleansUp) {
  struct Case {
    const char* name;
    int fast, exit_after_run, by_key, external;
    int ended;
    int exit_code;
  } cases[] = {
      {"classic run", 0, 0, 1, 0, 1, 0},
      {"fast run", 1, 0, 1, 0, 1, 0},
      {"the key, the program ends after the run", 0, 1, 1, 0, 1, -1},
      {"the escape cell, the program ends after the run", 0, 1, 0, 0, 1, 0},
      {"the key during an external wait", 0, 0, 1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    park(c.fast);
    RunState.external_wait = c.external;
    CommandLineRequest.exit_after_run = c.exit_after_run;
    AppState.exit_code = 0;
    if (c.by_key) key(VK_ESCAPE);
    else abort_paused_run(window, 0);
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(AppState.exit_code, c.exit_code);
    if (!c.ended) {
      EXPECT_EQ(RunState.resumable, 1);
      EXPECT_NE(MainTimers.timer5, 0u);
      EXPECT_NE(NcSourceState.nc_file, nullptr);
      std::fclose(NcSourceState.nc_file);
      NcSourceState.nc_file = nullptr;
      std::fclose(NcOutputState.opt_nc_file);
      NcOutputState = {};
      continue;
    }
    EXPECT_EQ(RunState.resumable, 0);
    EXPECT_EQ(RunState.run_mode, kRunIdle);
    EXPECT_EQ(RunState.fast_run, 0);
    EXPECT_EQ(MainTimers.timer5, 0u);
    EXPECT_EQ(NcSourceState.nc_file, nullptr);
    EXPECT_EQ(NurbsCurve.allocated, 0);
    EXPECT_TRUE(NurbsCurve.knots.empty());
    EXPECT_EQ(NcOutputState.opt_nc_file, nullptr);
    EXPECT_FALSE(file_exists(temp_path));
    EXPECT_FALSE(file_exists(files.path + "/OPTNC.NC"));
    EXPECT_EQ(RunControl.nc_outputs_open, 0);
    EXPECT_EQ(ToolProfile.tool_clearance_margin, c.fast ? 0.25 : 0.0);
    EXPECT_EQ(CommandPanel.nc_strip_mode, 1);
  }
}

TEST_F(PausedRunKeysTest, InSyncTheStopKeyAndGOnlySetTheControlByte) {
  SyncBlock block{};
  SyncMapping.sync_block = &block;
  SyncSettings.sync_mode = 1;
  SyncSettings.sync_total = 3;
  SyncSettings.sync_no = 1;
  park(0);
  block.bytes[3] = 1;
  key(VK_ESCAPE);
  EXPECT_EQ(block.bytes[3], 2);  // stop all
  EXPECT_EQ(RunState.resumable, 1);
  EXPECT_NE(MainTimers.timer5, 0u);
  EXPECT_NE(NcSourceState.nc_file, nullptr);
  // G with the own slot at 3 (arrived while paused): only the control byte.
  block.bytes[3] = 1;
  block.bytes[1] = 3;
  key('G');
  EXPECT_EQ(block.bytes[3], 0);
  EXPECT_TRUE(commands().empty());
  EXPECT_NE(MainTimers.timer5, 0u);
  // The next tick of timer 5 sees the control byte leave 1 and resumes the run once.
  on_main_timer(window, kTimerPausedRun);
  EXPECT_EQ(commands(), std::vector<uintptr_t>{kCmdRealMachining});
  EXPECT_EQ(MainTimers.timer5, 0u);
  std::fclose(NcSourceState.nc_file);
  NcSourceState.nc_file = nullptr;
  std::fclose(NcOutputState.opt_nc_file);
  NcOutputState = {};
}

}  // namespace

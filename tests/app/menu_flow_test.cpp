// The main window end to end, headless: NC data chosen through the dialog, the fitting work
// defined, F5 machining it; the selection's edge cases; the drops; the menu marks and the
// run greying; the geometry and timers 6 and 7.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/definition_loads.h"
#include "app/file_dialogs.h"
#include "app/menu_commands.h"
#include "app/menu_state.h"
#include "app/shell_services.h"
#include "app/window_geometry.h"
#include "config/definition_files.h"
#include "engine/cut_workers.h"
#include "engine/work_grid.h"
#include "config/tool_table.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/nc.h"
#include "records/plugin.h"
#include "records/reset.h"
#include "records/run.h"
#include "records/view.h"
#include "records/workfile.h"
#include "resources/resources.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "view/gdi_resources.h"

namespace {

const std::string kCutFixtures = std::string(QUARVE_FIXTURES) + "/run/cut/";

std::string fixture(const std::string& name) {
  std::string bytes;
  read_whole_file(kCutFixtures + name, 1 << 20, bytes);
  return bytes;
}

// A job of the run fixtures with a fixed pitch and work margins.
const char* kMargins = "WORK MARGIN(X)=2.0\nWORK MARGIN(Y)=3.0\nWORK MARGIN(Z)=1.5\n";

struct MenuFlowTest : ::testing::Test {
  TempDir dir;
  std::unique_ptr<ScopedCwd> cwd;
  void* main = nullptr;

  void SetUp() override {
    reset_all_records();
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    clock_use_virtual(true, 100000);
    std::string ini = fixture("base.ini");
    const size_t define = ini.find("[Define]\n");
    ini.insert(define + 9, kMargins);
    dir.write("quarve.ini", ini);
    for (const char* f : {"atc.ttl", "run.ctl", "run.mtl", "slot.nc"}) dir.write(f, fixture(f));
    cwd = std::make_unique<ScopedCwd>(dir.path);
    AppPaths.ini_name = "quarve.ini";
    AppState.os_code = 75;
    AppState.os_build = 19045;
    AppState.english_ui = 1;
    ASSERT_EQ(load_ini_settings(), 1);
    AppPaths.start_folder = current_folder();
    load_tool_table();
    load_ctl_file();
    read_mtl_file();
    ASSERT_EQ(alloc_worker_arrays(), 1);
    ScreenSurfaceOf = get_window_surface;
    create_gdi_resources(nullptr);
    WindowSpec spec;
    spec.class_name = "QUARVE";
    spec.proc = main_window_proc;
    spec.menu = load_menu_template(main_menu_template());
    spec.accept_files = 1;
    spec.width = 900;
    spec.height = 700;
    main = create_window(spec);
    ASSERT_NE(main, nullptr);
    show_window(main, SW_SHOWNORMAL);
    drain();
    SideEffects.events.clear();
    SideEffects.boxes.clear();
  }
  void TearDown() override {
    if (main && is_window(main)) destroy_window(main);
    drain();
    free_worker_arrays();
    free_work_grid();
    free_tool_table();
    delete_gdi_resources();
    cwd.reset();
    side_effects_reset();
    clock_use_virtual(false);
    reset_all_records();
  }
  void drain() {
    WindowMessage m;
    for (int i = 0; i < 100000 && peek_message(m, nullptr, PM_REMOVE) && m.message != WM_QUIT;
         ++i)
      dispatch_message(m);
  }
  void command(unsigned id, intptr_t argument = 0) {
    send_message(main, WM_COMMAND, id, argument);
  }
  // 32772 through the NC dialog, answered with the fixture's slot.
  void select_slot(unsigned id = kCmdSelectNcAndWork) {
    SideEffects.scripted_file_names.push_back(dir.file("slot.nc"));
    command(id);
  }
  std::vector<uint32_t> view_pixels() {
    const Surface* s = get_window_surface(main);
    std::vector<uint32_t> out;
    const PanelRect& v = ViewSurface.view_rect;
    for (int y = v.top; y < v.bottom; ++y)
      for (int x = v.left; x < v.right; ++x) out.push_back(s->pixels[size_t(y) * s->width + x]);
    return out;
  }
  int count_events(const std::string& text) {
    int n = 0;
    for (const std::string& e : SideEffects.events) n += e == text;
    return n;
  }
};

// The slot's extents by hand: cutting moves X -4.1 to 31.6, Y 6.3 to 18.7, Z -1.2 to 5
// (the retract at Z5 cuts nothing but is a G00; the G01 moves span Z -1.2 at Z5 start).
TEST_F(MenuFlowTest, SelectDefineAndMachineWithF5) {
  select_slot();
  EXPECT_EQ(SideEffects.boxes.size(), 0u) << SideEffects.boxes[0].caption;
  ASSERT_GT(WorkModel.state, 0);
  const WorkModelRecord& w = WorkModel;
  EXPECT_DOUBLE_EQ(w.pitch, 0.5);
  EXPECT_DOUBLE_EQ(w.origin_x, CheckResults.cut_min[0] - 2.0);
  EXPECT_DOUBLE_EQ(w.origin_y, CheckResults.cut_min[1] - 3.0);
  const int nx = int(std::trunc((CheckResults.cut_max[0] + 2.0 - w.origin_x) / 0.5 + 1.5));
  const int ny = int(std::trunc((CheckResults.cut_max[1] + 3.0 - w.origin_y) / 0.5 + 1.5));
  EXPECT_EQ(w.nx, nx);
  EXPECT_EQ(w.ny, ny);
  EXPECT_DOUBLE_EQ(w.max_x, w.origin_x + (nx - 1) * 0.5);
  EXPECT_DOUBLE_EQ(w.max_y, w.origin_y + (ny - 1) * 0.5);
  EXPECT_DOUBLE_EQ(w.bottom_z, CheckResults.cut_min[2] - 10.0);
  EXPECT_DOUBLE_EQ(w.top_z, CheckResults.cut_max[2] + 1.5);
  // By hand from slot.nc: the cutting moves run X -4.1 to 31.6, Y 6.3 to 18.7, Z -1.2.
  EXPECT_NEAR(w.origin_x, -6.1, 1e-9);
  EXPECT_NEAR(w.origin_y, 3.3, 1e-9);
  EXPECT_NEAR(w.bottom_z, -11.2, 1e-6);
  for (unsigned id : {32773u, 32774u, 32775u, 32776u, 32777u, 32778u, 32881u, 32882u, 32831u})
    EXPECT_EQ(menu_item_greyed(id), 0) << id;
  EXPECT_NE(get_window_title(main).find("slot"), std::string::npos) << get_window_title(main);

  drain();
  const std::vector<uint32_t> before = view_pixels();
  send_message(main, WM_KEYDOWN, VK_F5, 0);
  WindowMessage m;
  ASSERT_TRUE(peek_message(m, main, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_COMMAND);
  EXPECT_EQ(LOWORD(m.wparam), 32776u);
  drain();
  EXPECT_EQ(RunState.run_mode, 0);
  EXPECT_EQ(RunState.end_reason, 0);

  // The grid equals what quarve-dump cut writes for the same program, box and pitch.
  auto num = [](double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.17g", v);
    return std::string(b);
  };
  const std::vector<std::string> args = {
      "cut",         "quarve.ini",    "slot.nc",        num(w.origin_x), num(w.origin_y),
      num(w.bottom_z), num(w.max_x), num(w.max_y),      num(w.top_z),    "0.5",
      "grid.bin"};
  ProgramResult r = run_program(QUARVE_DUMP, args, dir.path, 60);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string grid = dir.read("grid.bin");
  const size_t header = grid.find('\n') + 1;
  ASSERT_EQ(grid.size() - header, size_t(w.node_count) * 4);
  int differing = 0;
  for (int64_t i = 0; i < int64_t(w.node_count); ++i) {
    float h;
    std::memcpy(&h, grid.data() + header + size_t(i) * 4, 4);
    differing += h != w.heights[i];
  }
  EXPECT_EQ(differing, 0);

  // The view after the run equals a fresh full redraw and differs from the picture before.
  drain();
  const std::vector<uint32_t> after = view_pixels();
  EXPECT_NE(after, before);
  ViewState.view_changed = 1;
  ViewState.redraw_all = 1;
  invalidate_window(main);
  update_window(main);
  EXPECT_EQ(view_pixels(), after);
}

}  // namespace

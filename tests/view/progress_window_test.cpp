// The progress display: the dialog's bar and text, its place at the view's corner, the
// batch title and its adaptive rate on the virtual clock, the totals by kind, the run's
// choice of kind, and the counter under four threads.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine_records.h"
#include "nc/outbound.h"
#include "platform/clock.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "platform/window_backend.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/config_settings.h"
#include "records/nc.h"
#include "records/plugin.h"
#include "records/view.h"
#include "records/view_progress.h"
#include "resources/resources.h"
#include "run/outbound.h"
#include "support/temp_dir.h"
#include "view/progress_window.h"

namespace {

void reset() {
  reset_engine_records();
  side_effects_reset();
  SideEffects.boxes_to_stderr = false;
  clock_use_virtual(true, 5000);
}

struct ProgressTest : ::testing::Test {
  void SetUp() override { reset(); }
  void TearDown() override {
    reset();
    clock_use_virtual(false);
  }
};

int count_events(const std::string& text) {
  int n = 0;
  for (const std::string& e : SideEffects.events) n += e == text ? 1 : 0;
  return n;
}

std::string percent_of(void* dialog) { return get_dlg_item_text(dialog, kProgressDialogPercent); }

TEST_F(ProgressTest, DialogShowsThousandthsAtTheViewCorner) {
  register_dialog_template(progress_dialog_template());
  WindowSpec window_desc;
  window_desc.class_name = "MAIN";
  window_desc.x = 200;
  window_desc.y = 100;
  void* main = create_window(window_desc);
  ASSERT_NE(main, nullptr);
  ViewSurface.view_rect = {140, 20, 600, 400};
  AppState.english_ui = 1;

  open_progress_window(main, kProgressCount, 3, nullptr, "ja", "Check Data");
  void* d = ProgressState.window;
  ASSERT_TRUE(is_window(d));
  EXPECT_TRUE(is_window_visible(d));
  EXPECT_EQ(get_window_title(d), "Check Data");
  EXPECT_EQ(get_owner(d), main);
  int x = 140, y = 20;
  client_to_screen(main, x, y);
  Rect r;
  get_window_rect(d, r);
  EXPECT_EQ(r.left, x);
  EXPECT_EQ(r.top, y);
  EXPECT_GT(x, 200 + 140 - 1);  // screen coordinates, not the client's
  EXPECT_EQ(ProgressState.dialog_pos[0], x);
  ControlState bar;
  ASSERT_TRUE(get_control_state(get_dlg_item(d, kProgressDialogBar), bar));
  EXPECT_EQ(bar.kind, CONTROL_PROGRESS);
  EXPECT_EQ(bar.range_low, 0);
  EXPECT_EQ(bar.range_high, 1001);

  // The first update at 0: the text, the bar at 10 then 0, once.
  update_progress(0);
  update_progress(0);
  EXPECT_EQ(percent_of(d), "  0.0%");
  EXPECT_EQ(count_events("progress:1037:10"), 1);
  EXPECT_EQ(count_events("progress:1037:0"), 1);

  const char* expected[] = {" 33.3%", " 66.7%", "100.0%"};
  const int positions[] = {333, 667, 1000};
  for (int i = 0; i < 3; ++i) {
    step_progress();
    update_progress(0);
    EXPECT_EQ(percent_of(d), expected[i]);
    EXPECT_EQ(progress_get_pos(d, kProgressDialogBar), positions[i]);
    const size_t events = SideEffects.events.size();
    update_progress(0);  // the same position changes nothing
    EXPECT_EQ(SideEffects.events.size(), events);
  }

  // The owner moved: the dialog goes back to the corner.
  move_window(main, 300, 150, 800, 600, 1);
  place_progress_window(main);
  x = 140, y = 20;
  client_to_screen(main, x, y);
  get_window_rect(d, r);
  EXPECT_EQ(r.left, x);
  EXPECT_EQ(r.top, y);

  // A second display replaces the first dialog; closing destroys it.
  set_window_user_data(d, 77);
  open_progress_window(main, kProgressCount, 10, nullptr, "ja", "Run");
  void* second = ProgressState.window;
  EXPECT_TRUE(d == second ? get_window_user_data(second) == 0 : !is_window(d));
  EXPECT_TRUE(is_window(second));
  close_progress_window();
  EXPECT_FALSE(is_window(second));
  EXPECT_EQ(ProgressState.window, nullptr);
  update_progress(0);  // harmless after the close
}

TEST_F(ProgressTest, DialogEndsOnCommand2) {
  register_dialog_template(progress_dialog_template());
  WindowSpec window_desc;
  window_desc.class_name = "MAIN";
  void* main = create_window(window_desc);
  open_progress_window(main, kProgressCount, 5, nullptr, "ja", "en");
  void* d = ProgressState.window;
  send_message(d, WM_COMMAND, 2, 0);
  EXPECT_FALSE(is_window(d));
  step_progress();
  update_progress(0);
  close_progress_window();
}

TEST_F(ProgressTest, BatchTitleBaseAndChanges) {
  AppState.batch_mode = 1;
  struct Row {
    const char* name;
    const char* progress_name;
    int english;
    const char* base;
  };
  const Row rows[] = {
      {"PROGRESS NAME", "JOB-7", 0, "JOB-7"},
      {"Japanese caption", "", 0, "データチェック"},
      {"English caption", "", 1, "Check Data"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    reset();
    AppState.batch_mode = 1;
    AppState.english_ui = r.english;
    DefineSettings.progress_name = r.progress_name;
    const int64_t start = clock_ms();
    open_progress_window(nullptr, kProgressCount, 1000, nullptr, "データチェック", "Check Data");
    EXPECT_EQ(clock_ms() - start, 0);  // no display: nothing to wait for
    const std::string base = r.base;
    ASSERT_EQ(SideEffects.titles, std::vector<std::string>{base});
    update_progress(0);
    update_progress(0);
    EXPECT_EQ(SideEffects.titles.back(), base + ":  0.0%");
    EXPECT_EQ(SideEffects.titles.size(), 2u);  // once
  }

  // Period 1 at first: the first growth changes the title; then the period grows with
  // the short time, a jump of more than 200 changes at once, 1000 always.
  reset();
  AppState.batch_mode = 1;
  DefineSettings.progress_name = "P";
  open_progress_window(nullptr, kProgressCount, 1000, nullptr, "ja", "en");
  add_progress(100);
  clock_advance_virtual(1);
  update_progress(0);
  EXPECT_EQ(SideEffects.titles.back(), "P: 10.0%");
  const size_t after_first = SideEffects.titles.size();
  add_progress(1);
  update_progress(0);  // within the period: no change
  EXPECT_EQ(SideEffects.titles.size(), after_first);
  EXPECT_EQ(ProgressState.last_position, 101);  // kept whenever the position grew
  add_progress(250);
  update_progress(0);  // 101 to 351: at once
  EXPECT_EQ(SideEffects.titles.back(), "P: 35.1%");
  add_progress(1);
  update_progress(0);
  EXPECT_EQ(SideEffects.titles.back(), "P: 35.1%");
  ProgressState.counter = 1000;
  update_progress(0);
  EXPECT_EQ(SideEffects.titles.back(), "P:100.0%");
  const size_t at_end = SideEffects.titles.size();
  update_progress(0);  // the same position never
  EXPECT_EQ(SideEffects.titles.size(), at_end);
  close_progress_window();  // the title stays
  EXPECT_EQ(SideEffects.titles.size(), at_end);
}

// A title change pauses ten 1 ms sleeps only where a display shows the title; without one
// the title is recorded and the run goes on at once.
TEST_F(ProgressTest, BatchTitlePausesOnlyWithADisplay) {
  static const WindowBackend shown{"shown"};
  struct Row {
    const char* name;
    const WindowBackend* backend;
    int64_t pause_ms;
  };
  const Row rows[] = {{"no display", nullptr, 0}, {"a display", &shown, 10}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    reset();
    set_window_backend(r.backend);
    AppState.batch_mode = 1;
    DefineSettings.progress_name = "T";
    int64_t start = clock_ms();
    open_progress_window(nullptr, kProgressCount, 1000, nullptr, "ja", "en");
    EXPECT_EQ(clock_ms() - start, r.pause_ms);
    update_progress(0);  // the 0.0% title comes without a pause
    add_progress(300);
    start = clock_ms();
    update_progress(0);
    EXPECT_EQ(SideEffects.titles.back(), "T: 30.0%");
    EXPECT_EQ(clock_ms() - start, r.pause_ms);
    set_window_backend(nullptr);
  }
}

TEST_F(ProgressTest, BatchTitleRateSettlesNearSevenHundredMs) {
  AppState.batch_mode = 1;
  DefineSettings.progress_name = "R";
  open_progress_window(nullptr, kProgressCount, 1000, nullptr, "ja", "en");
  std::vector<int64_t> changes;
  for (int i = 0; i < 1000; ++i) {
    add_progress(1);
    clock_advance_virtual(50);
    const size_t before = SideEffects.titles.size();
    update_progress(0);
    if (SideEffects.titles.size() != before) changes.push_back(clock_ms());
  }
  ASSERT_GT(changes.size(), 20u);
  // After settling, one change about every 700 ms (the last, at 1000, comes regardless).
  for (size_t i = changes.size() - 10; i + 1 < changes.size() - 1; ++i) {
    const int64_t gap = changes[i + 1] - changes[i];
    EXPECT_GT(gap, 500) << i;
    EXPECT_LT(gap, 900) << i;
  }
}

TEST_F(ProgressTest, BatchPeriodStaysWithinBounds) {
  AppState.batch_mode = 1;
  open_progress_window(nullptr, kProgressCount, 1000, nullptr, "ja", "en");
  // Jumps above 200 with no other time passing: the period would grow 70-fold each time.
  for (int i = 0; i < 4; ++i) {
    add_progress(201);
    update_progress(0);
    EXPECT_GE(ProgressState.title_period, 1);
    EXPECT_LE(ProgressState.title_period, 1000);
  }
  EXPECT_EQ(ProgressState.title_period, 1000);
  // A fifth change, reaching 1000 after a long wait, brings it back down to 1.
  clock_advance_virtual(int64_t(1) << 40);
  add_progress(196);
  update_progress(0);
  EXPECT_EQ(SideEffects.titles.back().substr(SideEffects.titles.back().size() - 6), "100.0%");
  EXPECT_EQ(ProgressState.title_period, 1);
  // A counter past the total shows 1000.
  add_progress(5000);
  update_progress(0);
  EXPECT_EQ(ProgressState.position, 1000);
}

TEST_F(ProgressTest, BatchTitleIgnoresADecimalCommaLocale) {
  const bool set = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  ASSERT_TRUE(set) << "scripts/setup generates de_DE.UTF-8";
  AppState.batch_mode = 1;
  DefineSettings.progress_name = "C";
  open_progress_window(nullptr, kProgressCount, 3, nullptr, "ja", "en");
  step_progress();
  update_progress(0);
  std::setlocale(LC_NUMERIC, "C");
  EXPECT_EQ(SideEffects.titles.back(), "C: 33.3%");
}

int32_t g_fake_total = 0;
void fake_total(const char*, int32_t* blocks) { *blocks = g_fake_total; }

TEST_F(ProgressTest, TotalsByKind) {
  TempDir dir;
  dir.write("prog.nc", std::string(1234, 'x'));
  const std::string file = dir.file("prog.nc");
  SubprogramIndex.main_length = 4321;
  ReadPluginTable.total_block[1] = fake_total;
  NcSelection.reader_slot = 1;
  struct Row {
    const char* name;
    int kind, count;
    std::string file;
    int32_t plugin_total;
    uint32_t expected;
  };
  const Row rows[] = {
      {"count 0", kProgressCount, 0, "", 0, 1},
      {"count 1", kProgressCount, 1, "", 0, 1},
      {"count 77", kProgressCount, 77, "", 0, 77},
      {"pre-loaded main program", kProgressPreloaded, 0, "", 0, 4321},
      {"file size", kProgressFileSize, 0, file, 0, 1234},
      {"unopenable file", kProgressFileSize, 0, dir.file("missing.nc"), 0, 0xFFFFFFFFu},
      {"plug-in total 0", kProgressPlugin, 0, file, 0, 1},
      {"plug-in total 500", kProgressPlugin, 0, file, 500, 500},
  };
  AppState.batch_mode = 1;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    g_fake_total = r.plugin_total;
    open_progress_window(nullptr, r.kind, r.count, r.file.c_str(), "ja", "en");
    EXPECT_EQ(ProgressState.total, r.expected);
    EXPECT_EQ(get_progress(), 0);
  }
  // The largest total stays at 0 %.
  open_progress_window(nullptr, kProgressFileSize, 0, dir.file("missing.nc").c_str(), "ja",
                       "en");
  add_progress(1000000);
  update_progress(0);
  EXPECT_EQ(ProgressState.position, 0);
}

TEST_F(ProgressTest, RunChoosesItsKindByTheReader) {
  TempDir dir;
  dir.write("prog.nc", std::string(200, 'x'));
  const std::string file = dir.file("prog.nc");
  AppState.batch_mode = 1;
  DefineSettings.progress_name = "N";

  // The built-in reader: the file size, or the pre-loaded main program.
  open_progress_for_run(nullptr, file.c_str(), "ja", "en");
  EXPECT_EQ(ProgressState.total, 200u);
  SubprogramIndex.enabled = 1;
  SubprogramIndex.count = 1;
  SubprogramIndex.main_length = 50;
  open_progress_for_run(nullptr, file.c_str(), "ja", "en");
  EXPECT_EQ(ProgressState.total, 50u);

  // A read plug-in with its total entry.
  g_fake_total = 4;
  ReadPluginTable.total_block[0] = fake_total;
  NcSelection.reader_slot = 0;
  open_progress_for_run(nullptr, file.c_str(), "ja", "en");
  EXPECT_EQ(ProgressState.total, 4u);
  add_progress(2);
  update_progress_for_run(0);
  EXPECT_EQ(SideEffects.titles.back(), "N: 50.0%");

  // Without the entry: batch mode shows the base title only.
  ReadPluginTable.total_block[0] = nullptr;
  SideEffects.titles.clear();
  open_progress_for_run(nullptr, file.c_str(), "ja", "en");
  add_progress(150);
  update_progress_for_run(0);
  close_progress_for_run();
  EXPECT_EQ(SideEffects.titles, std::vector<std::string>{"N"});

  // ... and no dialog otherwise.
  AppState.batch_mode = 0;
  register_dialog_template(progress_dialog_template());
  WindowSpec window_desc;
  window_desc.class_name = "MAIN";
  void* main = create_window(window_desc);
  ProgressState.window = nullptr;
  open_progress_for_run(main, file.c_str(), "ja", "en");
  EXPECT_EQ(ProgressState.window, nullptr);
  EXPECT_EQ(side_effect_event_index("modeless:" + std::to_string(kDialogProgress)), -1);
}

TEST_F(ProgressTest, FourThreadsStepTheCounterExactly) {
  AppState.batch_mode = 1;
  open_progress_window(nullptr, kProgressCount, 400000, nullptr, "ja", "en");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 100000; ++i) step_progress();
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(get_progress(), 400000);
}

}  // namespace

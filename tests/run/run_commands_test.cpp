/*
 * Drives run_machining with each kind of run command and checks what the run does from start to
 * end. The program comes from a fake read plug-in whose path function is called from inside the
 * turn, so it can record the run's state while the run is active, which is idle again once the
 * command returns. Tests set the records, issue a command, then compare the plug-in's notes with
 * the state left behind. The plug-in's notes are static, so they have to be reset before each run
 * that is judged by them.
 */
#include <vector>

#include "records/dialog_ids.h"
#include "resources/settings_dialogs.h"
#include "run/run_fixture.h"

#include "app/log_file.h"
#include "app/settings_dialogs.h"
#include "platform/files.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/nc.h"
#include "records/plugin.h"
#include "records/run.h"
#include "records/run_reports.h"
#include "run/run_commands.h"
#include "run/run_machining.h"

namespace {

// A read plug-in of the test: hands out `blocks` rapid moves, noting the run's state at
// each, and can send a run command from inside the running turn.
struct FakeReader {
  // `calls` includes the last call, which reports the end, so a run over `blocks` moves makes
  // blocks + 1 calls. The three vectors get one entry per call, and a reentry_id of 0 means that
  // no command is sent from inside.
  static inline int blocks = 1;
  static inline int calls = 0;
  static inline std::vector<int> modes, optimise, slices;
  static inline uintptr_t reentry_id = 0;
  static inline bool reentry_changed = false;

  // Clears only the plug-in's own notes and settings. The table entries and the NC selection are
  // made by install().
  static void reset() {
    blocks = 1;
    calls = 0;
    modes.clear();
    optimise.clear();
    slices.clear();
    reentry_id = 0;
    reentry_changed = false;
  }
  static void open(const char*) {}
  static void close() {}
  static void path(int32_t* block_number, int32_t* motion, double*, double end[3], double*,
                   int32_t* plane, double* feed, uint8_t*, int32_t* colour, int32_t* result) {
    ++calls;
    modes.push_back(RunState.run_mode);
    optimise.push_back(RunState.optimise_output);
    slices.push_back(CutWorkerPool.active_slices);
    if (reentry_id) {
      // Copies and counts are taken before the nested command, because it works on the same global
      // records. A box or dialog it opened would show as a higher count even if the run state
      // stayed the same.
      RunStateRecord before = RunState;
      std::FILE* nc_before = NcSourceState.nc_file;
      int boxes = int(SideEffects.boxes.size());
      int dialogs = int(SideEffects.dialogs.size());
      run_machining(nullptr, reentry_id);
      reentry_changed = before.run_mode != RunState.run_mode ||
                        before.step_state != RunState.step_state ||
                        before.resumable != RunState.resumable ||
                        before.optimise_output != RunState.optimise_output ||
                        nc_before != NcSourceState.nc_file ||
                        boxes != int(SideEffects.boxes.size()) ||
                        dialogs != int(SideEffects.dialogs.size());
    }
    *block_number = calls;
    *motion = kMotionRapid;
    // Each move ends 10 further along X, at Z 20, which is above the height of 10 that make_work
    // gives the work.
    end[0] = 10.0 * calls, end[1] = 5.0, end[2] = 20.0;
    *plane = kPlaneXY;
    *feed = 0.0;
    *colour = 0;
    *result = calls <= blocks ? 1 : 0;
  }
  // Slot 0 has to match reader_slot, which selects the plug-in. The path is only a name: open()
  // ignores it and no such file is needed.
  static void install() {
    ReadPluginTable.open[0] = &FakeReader::open;
    ReadPluginTable.path[0] = &FakeReader::path;
    ReadPluginTable.close[0] = &FakeReader::close;
    NcSelection.reader_slot = 0;
    NcSelection.path = "plugin-data.xyz";
  }
};

// The base set-up resets the program's records but knows nothing of the plug-in's static notes, so
// they are cleared here.
struct RunCommandTest : RunTest {
  void SetUp() override {
    RunTest::SetUp();
    FakeReader::reset();
  }
};

// A plug-in is installed but no work is made. The return value is 0 for completed runs too, so the
// proof lies in the unread plug-in and the empty event and dialog lists.
TEST_F(RunCommandTest, NoWorkDoesNothing) {
  FakeReader::install();
  for (uintptr_t id : {kCmdRealMachining, kCmdResultMachining, kCmdToolTipPath,
                       kCmdOptimisedOutput}) {
    EXPECT_EQ(run_machining(nullptr, id), 0);
  }
  EXPECT_EQ(FakeReader::calls, 0);
  EXPECT_TRUE(SideEffects.events.empty());
  EXPECT_TRUE(SideEffects.dialogs.empty());
  EXPECT_EQ(RunState.step_state, 0);
}

TEST_F(RunCommandTest, EachIdGivesItsModeCaptionAndUndoCopy) {
  make_work();
  struct Case {
    uintptr_t id;
    int mode, optimise, undo;
    const char* caption_en;
    const char* caption_ja;
  } cases[] = {
      {kCmdRealMachining, kRunReal, 0, 1, "Cutting", "加工中"},
      {kCmdSkipMachining, kRunSkip, 0, 1, "Cutting", "加工中"},
      {kCmdResultMachining, kRunResult, 0, 1, "Cutting", "加工中"},
      {kCmdOptimisedOutput, kRunResult, 1, 1, "Optimizing", "最適化中"},
      {kCmdToolTipPath, kRunToolTipPath, 0, 0, "Drawing Path", "工具先端パス表示"},
      {kCmdCommandPointPath, kRunCommandPointPath, 0, 0, "Drawing Path", "指令点パス表示"},
      // A notification code in the high word: not a run id of its own.
      {(uintptr_t(1) << 16) | kCmdRealMachining, kRunCommandPointPath, 0, 0, "Drawing Path",
       "指令点パス表示"},
      {kCmdColors, kRunCommandPointPath, 0, 0, "Drawing Path", "指令点パス表示"},
  };
  AppState.batch_mode = 1;  // kCmdOptimisedOutput without its dialog
  for (const Case& c : cases) {
    FakeReader::reset();
    FakeReader::install();
    // Cleared for each case, so its nx can equal the work's only if this run made an undo copy.
    UndoSnapshot = {};
    // A marker in one of the 12 cells; it must turn up in the spare heights when the command keeps
    // an undo copy.
    WorkModel.heights[5] = 3.5f;
    EXPECT_EQ(run_machining(nullptr, c.id), 0);
    // One move and the call that reports the end. This also guards the reads of element 0 below.
    ASSERT_EQ(FakeReader::modes.size(), 2u) << c.id;
    EXPECT_EQ(FakeReader::modes[0], c.mode) << c.id;
    EXPECT_EQ(FakeReader::optimise[0], c.optimise) << c.id;
    EXPECT_EQ(UndoSnapshot.nx == WorkModel.nx, c.undo == 1) << c.id;
    if (c.undo) {
      EXPECT_EQ(WorkModel.heights_spare[5], 3.5f) << c.id;
    }
    const RunCommandEntry& e = run_command_entry(c.id);
    EXPECT_STREQ(e.caption_en, c.caption_en) << c.id;
    EXPECT_STREQ(e.caption_ja, c.caption_ja) << c.id;
    // The next case relies on this too: a run left parked would be resumed rather than started
    // fresh.
    EXPECT_EQ(RunState.run_mode, kRunIdle) << c.id;
    EXPECT_EQ(RunState.end_reason, END_NORMAL) << c.id;
  }
  EXPECT_TRUE(SideEffects.dialogs.empty());
}

TEST_F(RunCommandTest, OptimisedOutputDialog) {
  make_work();
  FakeReader::install();
  // Cancelled: nothing starts and nothing is opened.
  SideEffects.scripted_dialog_results = {0};
  // The folder in which the check below looks for the length file, so a file made by the cancelled
  // command would be found.
  OutputDataSettings.length_folder = dir->path;
  CheckModes.arbor = 1;
  EXPECT_EQ(run_machining(nullptr, kCmdOptimisedOutput), 0);
  ASSERT_EQ(SideEffects.dialogs.size(), 1u);
  EXPECT_EQ(SideEffects.dialogs[0].template_id, kDialogOptimizeNc);
  EXPECT_EQ(FakeReader::calls, 0);
  EXPECT_EQ(RunState.run_mode, kRunIdle);
  EXPECT_EQ(RequiredLengthFile.file, nullptr);
  EXPECT_FALSE(file_exists(dir->file("突出し長.txt")));
  EXPECT_EQ(RunControl.executing, 0);

  // OK in the dialog itself commits its values and runs the optimised output in mode 3.
  register_settings_dialog_templates();
  // The script types 5 into the escape height and presses OK, so the value has to pass through the
  // dialog to reach OptimizeSettings.
  script_dialog(kDialogOptimizeNc,
                {dialog_script::type(kOptEscapeHeight, "5"), dialog_script::ok()});
  EXPECT_EQ(run_machining(nullptr, kCmdOptimisedOutput), 0);
  // The list still holds the cancelled dialog, so this one is the second.
  EXPECT_EQ(SideEffects.dialogs.size(), 2u);
  EXPECT_EQ(last_dialog(kDialogOptimizeNc).result, 1);
  EXPECT_EQ(OptimizeSettings.escape_height, 5.0f);
  ASSERT_FALSE(FakeReader::modes.empty());
  EXPECT_EQ(FakeReader::modes[0], kRunResult);
  EXPECT_EQ(FakeReader::optimise[0], 1);
}

// The plug-in sends the command while a run is reading from it. Every nested command has to return
// with the run state, the open NC file and the counts of boxes and dialogs as they were, including
// the one that would otherwise open a dialog.
TEST_F(RunCommandTest, RunCommandFromInsideATurnChangesNothing) {
  make_work();
  FakeReader::install();
  FakeReader::blocks = 2;
  for (uintptr_t id : {kCmdRealMachining, kCmdResultMachining, kCmdToolTipPath,
                       kCmdOptimisedOutput}) {
    FakeReader::reset();
    FakeReader::install();
    FakeReader::blocks = 2;
    FakeReader::reentry_id = id;
    EXPECT_EQ(run_machining(nullptr, kCmdResultMachining), 0);
    // Two blocks and the end make 3 calls. A nested run that read from the plug-in would raise the
    // count.
    EXPECT_EQ(FakeReader::calls, 3) << id;  // the outer run read every block once
    EXPECT_FALSE(FakeReader::reentry_changed) << id;
    EXPECT_TRUE(SideEffects.dialogs.empty()) << id;
  }
}

TEST_F(RunCommandTest, ResumeRunsOnlyTheReentrySteps) {
  make_work();
  FakeReader::install();
  // A parked run: the pending block is delivered once more, nothing is reset or reopened.
  RunState.resumable = 1;
  RunState.run_mode = kRunReal;
  RunState.step_state = 2;
  // This and the values below are marks that the checks after the run read back. The tool position
  // and the machine start differ, so the final position shows which of them was used.
  RunState.optimise_start_pending = 1;
  CommandLineRequest.run_mode = kBatchRunRequest;
  NcStatus.record_start = 1;
  ToolPosition = {1.0, 2.0, 3.0};
  WorkOffsets.machine_start = {7.0, 8.0, 9.0};
  UndoSnapshot = {};
  EXPECT_EQ(run_machining(nullptr, kCmdToolTipPath), 0);
  // The run was parked as a cutting run, so the mode seen by the plug-in must have been replaced
  // before the pending block was read.
  EXPECT_EQ(FakeReader::modes.front(), kRunToolTipPath);     // the resuming command's mode
  EXPECT_EQ(CommandLineRequest.run_mode, kBatchRunRequest);  // no logging set-up
  EXPECT_EQ(RunState.logging_run, 0);
  EXPECT_EQ(RunState.optimise_start_pending, 1);  // the fresh-run set-up was not made
  EXPECT_EQ(UndoSnapshot.nx, 0);
  // The interpreter was not reset: the path display ends at the old machine start.
  EXPECT_EQ(ToolPosition, (std::array<double, 3>{7.0, 8.0, 9.0}));
  EXPECT_EQ(RunState.run_mode, kRunIdle);
  EXPECT_EQ(RunState.resumable, 0);
}

TEST_F(RunCommandTest, CuttingWorkersLiveForOneCuttingRun) {
  make_work();
  // The count is read from inside the run and again after it. The path display is expected to have
  // the three slices as well as the cutting run, and both have to release them before returning.
  DefineSettings.cut_thread_slices = 3;
  for (uintptr_t id : {kCmdRealMachining, kCmdToolTipPath}) {
    FakeReader::reset();
    FakeReader::install();
    EXPECT_EQ(run_machining(nullptr, id), 0);
    ASSERT_FALSE(FakeReader::slices.empty());
    EXPECT_EQ(FakeReader::slices[0], 3) << id;
    EXPECT_EQ(CutWorkerPool.active_slices, 0) << id;
    EXPECT_TRUE(CutWorkerPool.cut_handles.empty()) << id;
    EXPECT_EQ(RunControl.workers_running, 0);
  }
}

TEST_F(RunCommandTest, ShiftForegroundAndLogging) {
  make_work();
  FakeReader::install();
  // Shift is held when the command is given, and the run takes it as a request to hide rapid
  // moves.
  SideEffects.keys_down[VK_SHIFT] = 1;
  EXPECT_EQ(run_machining(nullptr, kCmdToolTipPath), 0);
  EXPECT_EQ(RunState.hide_rapid_path, 1);
  EXPECT_EQ(SideEffects.foreground_requests, 1);
  EXPECT_EQ(SideEffects.focus_requests, 1);

  // Batch mode or a synchronisation mode: no foreground change.
  side_effects_reset();
  // The reset just above clears the held Shift key and the counters, which the next checks depend
  // on. It also restores this switch, so it is turned off again as in the fixture.
  SideEffects.boxes_to_stderr = false;
  FakeReader::reset();
  FakeReader::install();
  SyncSettings.sync_mode = 2;
  EXPECT_EQ(run_machining(nullptr, kCmdToolTipPath), 0);
  EXPECT_EQ(RunState.hide_rapid_path, 0);
  EXPECT_EQ(SideEffects.foreground_requests, 0);

  // A command-line run request above 4 makes a logging run and is consumed.
  SyncSettings.sync_mode = 0;
  FakeReader::reset();
  FakeReader::install();
  // Besides making the request this fixes the clock and sends the log to the temporary folder,
  // which is what lets the log line be compared exactly.
  request_logging_run();
  EXPECT_EQ(run_machining(nullptr, kCmdToolTipPath), 0);
  EXPECT_EQ(RunState.logging_run, 1);
  EXPECT_EQ(CommandLineRequest.run_mode, kNoRunRequest);
  // Closed before reading, so that buffered text has reached the file.
  close_log_file();
  // The fixed time, a full-width colon and the path that install() selected, with no line break
  // after it.
  EXPECT_EQ(dir->read("quarve.log"), "2024/02/03 09:05:07：plugin-data.xyz");
}

}  // namespace

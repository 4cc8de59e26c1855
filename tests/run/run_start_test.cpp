/*
 * Sends whole NC programs through run_machining and checks what a run leaves behind: its end
 * reason, the tool position, closed files, stopped workers, boxes and the required-length file. A
 * test names the program in NcSelection, sets the start in ToolPosition and the checks and output
 * folder in the settings records, calls run_machining with a command id and then reads the global
 * records and the temporary folder. These records outlive a run, so a test that runs several times
 * puts back the ones its checks depend on, unless the carry-over is itself what it looks at.
 */
#include <filesystem>

#include "run/run_fixture.h"

#include "app/log_file.h"
#include "engine/cut_workers.h"
#include "platform/files.h"
#include "platform/side_effects.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/command_ids.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/nc.h"
#include "records/run.h"
#include "records/run_reports.h"
#include "run/run_machining.h"
#include "support/save_targets.h"

namespace {

struct RunStartTest : RunTest {
  void SetUp() override {
    RunTest::SetUp();
    make_work();
    // The programs written in these tests open and close with %, and the captions they expect are
    // the English ones.
    ControllerDef.eor_char = '%';
    AppState.english_ui = 1;
  }
  static std::string fixture_path(const char* name) {
    return std::string(QUARVE_FIXTURES) + "/run/" + name;
  }
};

TEST_F(RunStartTest, PathDisplayOnAFixture) {
  NcSelection.path = fixture_path("path.nc");
  ToolPosition = {0.0, 0.0, 100.0};
  // Two slices are asked for, so the checks below that no slice, handle or running flag is left
  // also hold for a setting that allows workers.
  DefineSettings.cut_thread_slices = 2;
  for (uintptr_t id : {kCmdToolTipPath, kCmdCommandPointPath}) {
    EXPECT_EQ(run_machining(nullptr, id), 0);
    EXPECT_EQ(RunState.end_reason, END_NORMAL) << id;
    EXPECT_EQ(RunState.run_mode, kRunIdle);
    EXPECT_EQ(RunState.resumable, 0);
    EXPECT_EQ(RunState.step_state, 0);
    // A path display leaves the tool where it stood, so the second command starts from the same
    // point without a reset.
    EXPECT_EQ(ToolPosition, (std::array<double, 3>{0.0, 0.0, 100.0}));
    EXPECT_EQ(NcStatus.end_state, 2);
    EXPECT_EQ(CutWorkerPool.active_slices, 0);
    EXPECT_TRUE(CutWorkerPool.cut_handles.empty());
    EXPECT_EQ(RunControl.workers_running, 0);
    EXPECT_EQ(NcSourceState.nc_file, nullptr);
    EXPECT_TRUE(SideEffects.boxes.empty());
  }
}

TEST_F(RunStartTest, CuttingModesFollowTheProgram) {
  // The turn moves the tool along the program; a clean end keeps the last position.
  NcSelection.path = fixture_path("path.nc");
  ToolPosition = {0.0, 0.0, 100.0};
  for (uintptr_t id : {kCmdRealMachining, kCmdResultMachining}) {
    // The run before ended at (30, 20, -1), so each command needs the start put back;
    // machine_start below has to show this start and not the end of the program.
    ToolPosition = {0.0, 0.0, 100.0};
    EXPECT_EQ(run_machining(nullptr, id), 0);
    EXPECT_EQ(RunState.end_reason, END_NORMAL) << id;
    EXPECT_EQ(ToolPosition, (std::array<double, 3>{30.0, 20.0, -1.0})) << id;
    EXPECT_EQ(RequiredLengthFile.move_seen, 1);
    EXPECT_EQ(WorkOffsets.machine_start, (std::array<double, 3>{0.0, 0.0, 100.0}));
  }
}

TEST_F(RunStartTest, MissingStartCode) {
  NcSelection.path = fixture_path("no_start.nc");
  EXPECT_EQ(run_machining(nullptr, kCmdToolTipPath), 0);
  EXPECT_EQ(RunState.end_reason, end_reason_of_alarm(kAlarmNoStartCode));
  ASSERT_EQ(SideEffects.boxes.size(), 1u);
  EXPECT_EQ(SideEffects.boxes[0].caption, "Start Code(%) is not Fonud !");
  EXPECT_EQ(SideEffects.boxes[0].text, NcSelection.path);

  // Logged: the run's stamped path line goes on with the message, and no line end.
  side_effects_reset();
  SideEffects.boxes_to_stderr = false;
  // Turns the next run into a logging one: the same alarm then goes to the log and no box may
  // appear.
  request_logging_run();
  EXPECT_EQ(run_machining(nullptr, kCmdToolTipPath), 0);
  EXPECT_EQ(RunState.end_reason, end_reason_of_alarm(kAlarmNoStartCode));
  EXPECT_TRUE(SideEffects.boxes.empty());
  // Closed before the read, so that text still held in the stream's buffer is in the file.
  close_log_file();
  EXPECT_EQ(dir->read("quarve.log"), "2024/02/03 09:05:07：" + NcSelection.path +
                                         "(5) - Start Code(%) is Not Found !");
}

TEST_F(RunStartTest, NcFileGoneAfterSelection) {
  select_nc("gone.nc", "%\nG01X1.\n%\n");
  // The selection still names the file after it is deleted, so the run itself has to find it
  // missing.
  std::remove(NcSelection.path.c_str());
  // With a check on and a usable folder the run has reason to open a required-length file, which
  // makes the null checks on the report files below worth having.
  CheckModes.arbor = 1;
  OutputDataSettings.length_folder = dir->path;
  for (uintptr_t id : {kCmdResultMachining, kCmdRealMachining, kCmdToolTipPath}) {
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    EXPECT_EQ(run_machining(nullptr, id), 0);
    EXPECT_EQ(NcStatus.error_code, kAlarmNcFileMissing);
    EXPECT_EQ(RunState.end_reason, end_reason_of_alarm(kAlarmNcFileMissing)) << id;
    ASSERT_EQ(SideEffects.boxes.size(), 1u) << id;
    EXPECT_EQ(SideEffects.boxes[0].caption, "The NC data does not exist.");
    EXPECT_EQ(SideEffects.boxes[0].text, NcSelection.path);
    EXPECT_EQ(NcSourceState.nc_file, nullptr);
    EXPECT_EQ(RequiredLengthFile.file, nullptr);
    EXPECT_EQ(LimitReport.file, nullptr);
    EXPECT_EQ(InterferenceLog.file, nullptr);
    EXPECT_EQ(RunState.run_mode, kRunIdle);
  }
}

// Covers the name alone; no file is opened, so the folders need not exist. Naming 0 puts a name
// chosen by check and language in the output folder, where arbor goes before edge length and edge
// length before tip. Naming 1 gives length.txt there in both languages. Naming 2 goes beside the
// NC file and swaps its last extension for _length.txt: part.tar.nc becomes part.tar_length.txt,
// while the dot in the folder v1.2 is not taken for an extension.
TEST_F(RunStartTest, RequiredLengthNames) {
  struct Case {
    int naming, english, arbor, edge, tip;
    const char* nc;
    const char* name;
  } cases[] = {
      {0, 1, 1, 0, 0, "/nc/part.nc", "/out/length.txt"},
      {0, 1, 1, 1, 0, "/nc/part.nc", "/out/length.txt"},
      {0, 1, 0, 1, 1, "/nc/part.nc", "/out/height.txt"},
      {0, 1, 0, 0, 1, "/nc/part.nc", "/out/chip-w.txt"},
      {0, 0, 1, 0, 0, "/nc/part.nc", "/out/突出し長.txt"},
      {0, 0, 0, 1, 0, "/nc/part.nc", "/out/有効刃長.txt"},
      {0, 0, 0, 0, 1, "/nc/part.nc", "/out/チップ幅.txt"},
      {1, 0, 0, 1, 0, "/nc/part.nc", "/out/length.txt"},
      {1, 1, 0, 0, 1, "/nc/part.nc", "/out/length.txt"},
      {2, 1, 1, 0, 0, "/nc/part.nc", "/nc/part_length.txt"},
      {2, 0, 1, 0, 0, "/nc/part", "/nc/part_length.txt"},
      {2, 1, 1, 0, 0, "/nc/v1.2/part", "/nc/v1.2/part_length.txt"},
      {2, 1, 1, 0, 0, "/nc/part.tar.nc", "/nc/part.tar_length.txt"},
      {2, 1, 1, 0, 0, "part.nc", "part_length.txt"},
  };
  OutputDataSettings.length_folder = "/out";
  for (const Case& c : cases) {
    OutputDataSettings.length_naming = c.naming;
    AppState.english_ui = c.english;
    CheckModes.arbor = c.arbor;
    CheckModes.edge_length = c.edge;
    CheckModes.tip = c.tip;
    NcSelection.path = c.nc;
    EXPECT_EQ(required_length_file_name(), c.name) << c.naming << " " << c.nc;
  }
}

TEST_F(RunStartTest, RequiredLengthFileOfARun) {
  select_nc("part.nc", "%\nG01X1.\n%\n");
  CheckModes.edge_length = 1;
  OutputDataSettings.length_folder = dir->file("results");  // created when missing
  OutputDataSettings.length_append = 1;
  // Values left from an earlier run; they must not reach this run's line, and the run has to leave
  // them all at zero.
  RequiredLengthFile.values = {1, 2, 3, 4, 5, 6, 7};
  RequiredLengthFile.move_seen = 1;
  ToolPosition = {0.0, 0.0, 100.0};  // the move stays in the air: no result rises
  EXPECT_EQ(run_machining(nullptr, kCmdRealMachining), 0);
  const std::string path = dir->file("results/height.txt");
  EXPECT_EQ(RequiredLengthFile.path, path);
  // The run end's line of tool 1 (no name, no tool record here): no result rose.
  const std::string line = "T01:No Tool:Height=   1.000\n";
  EXPECT_EQ(dir->read("results/height.txt"), NcSelection.path + "\n" + line);
  EXPECT_EQ(RequiredLengthFile.file, nullptr);
  EXPECT_EQ(RequiredLengthFile.values, (std::array<double, 7>{}));
  // The finished file is handed to the shell to be shown, recorded as an open event.
  EXPECT_GE(side_effect_event_index("open:" + path), 0);
  // "CREATE MODE(LENGTH)" appending: a second run adds its own first line.
  EXPECT_EQ(run_machining(nullptr, kCmdSkipMachining), 0);
  // Its move starts where the first ended: no move executed, no line.
  EXPECT_EQ(dir->read("results/height.txt"),
            NcSelection.path + "\n" + line + NcSelection.path + "\n");
  // The path displays open no such file.
  std::remove(path.c_str());
  // The edge-length check is still on and the old file has just been removed, so a file found here
  // could only come from the path display.
  EXPECT_EQ(run_machining(nullptr, kCmdToolTipPath), 0);
  EXPECT_FALSE(file_exists(path));
}

// The required-length file is written beside its name and renamed over it when the run
// closes it: a write that fails leaves the old file (or none), is noted as a file of the
// run not written and is not shown; the old file goes only for a whole new one.
TEST_F(RunStartTest, RequiredLengthFileReplacesTheOldOneOnlyWhenWritten) {
  select_nc("part.nc", "%\nG01X1.\n%\n");
  CheckModes.edge_length = 1;
  OutputDataSettings.length_folder = dir->path;
  const std::string path = dir->file("height.txt");
  const std::string written = NcSelection.path + "\nT01:No Tool:Height=   1.000\n";
  struct Case {
    const char* name;
    const char* old;  // the file before the run; null none
    int append;
    bool fails;
    const char* left;  // the file after it; null none
  } cases[] = {
      {"a new file", nullptr, 0, false, ""},
      {"an old file replaced", "old\n", 0, false, ""},
      {"an old file appended to", "old\n", 1, false, "old\n"},
      {"a failed write keeps the old file", "old\n", 0, true, "old\n"},
      {"a failed append keeps the old file", "old\n", 1, true, "old\n"},
      {"a failed write leaves none", nullptr, 0, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(path.c_str());
    if (c.old) dir->write("height.txt", c.old);
    OutputDataSettings.length_append = c.append;
    side_effects_reset();
    NcRequestOutcome.output_failed = 0;
    // Each run leaves the tool at the end of its move. Without this the next case would have no
    // move to execute and its line for T01 would be missing.
    ToolPosition = {0.0, 0.0, 100.0};  // the move stays in the air: no result rises
    // One commit is made to fail as on a full disk. The count is set back to 0 after the run so
    // that an unused failure cannot hit the next case.
    if (c.fails) files_inject_commit_failures(1, ENOSPC);
    EXPECT_EQ(run_machining(nullptr, kCmdRealMachining), 0);
    files_inject_commit_failures(0);
    EXPECT_EQ(RequiredLengthFile.file, nullptr);
    if (c.left) {
      // After a failure left is the whole file; after a success it is just what stands before the
      // run's own text, so a replaced file expects an empty start and an appended one "old\n".
      EXPECT_EQ(dir->read("height.txt"), c.fails ? c.left : c.left + written);
    } else {
      EXPECT_FALSE(std::filesystem::exists(path));
    }
    EXPECT_EQ(NcRequestOutcome.output_failed, c.fails ? 1 : 0);
    // The file is shown only when it was written; after a failure the old one must not be opened
    // as if it were the new result.
    EXPECT_EQ(side_effect_event_index("open:" + path) >= 0, !c.fails);
    // Neither outcome may leave a temporary file beside the target.
    for (const auto& e : std::filesystem::directory_iterator(dir->path))
      EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  }
  // A device or a pipe in its place is refused when the run starts, with the cause.
  for (NodeTarget t : node_targets()) {
    SCOPED_TRACE(node_target_name(t));
    TempDir folder;
    OutputDataSettings.length_folder = folder.path;
    prepare_node_target(folder, "height.txt", t);
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    NcRequestOutcome.output_failed = 0;
    EXPECT_EQ(run_machining(nullptr, kCmdRealMachining), 0);
    // The refused output does not stop the machining: the run ends normally, and the failure shows
    // in the box and in output_failed.
    EXPECT_EQ(RunState.end_reason, END_NORMAL);
    EXPECT_TRUE(check_node_target(folder, "height.txt", t));
    ASSERT_EQ(SideEffects.boxes.size(), 1u);
    EXPECT_EQ(SideEffects.boxes[0].text, "Write protect\nnot a regular file");
    EXPECT_EQ(SideEffects.boxes[0].caption, folder.file("height.txt"));
    EXPECT_EQ(NcRequestOutcome.output_failed, 1);
    EXPECT_TRUE(SideEffects.spawns.empty());
  }
}

TEST_F(RunStartTest, UnopenableRequiredLengthFileEndsCleanly) {
  select_nc("part.nc", "%\nG01X1.\n%\n");
  CheckModes.arbor = 1;
  // A single missing folder is created, as the results folder above shows, but here its parent is
  // missing too, so the open fails with the system's cause in the box and the run goes on without
  // the file.
  OutputDataSettings.length_folder = dir->file("no/such");  // two missing levels
  EXPECT_EQ(run_machining(nullptr, kCmdResultMachining), 0);
  EXPECT_EQ(RunState.end_reason, END_NORMAL);
  EXPECT_EQ(RequiredLengthFile.file, nullptr);
  ASSERT_EQ(SideEffects.boxes.size(), 1u);
  EXPECT_EQ(SideEffects.boxes[0].text, "Write protect\nNo such file or directory");
  EXPECT_EQ(SideEffects.boxes[0].caption, dir->file("no/such/length.txt"));
  EXPECT_TRUE(SideEffects.spawns.empty());
}

// Sets up by hand what a run that never reached its end would leave: live workers, open report
// files, an open sub-program and a pending optimised start. The next run has to clear all of it
// before its own work. The handles belong to the records from here on, so the test does not close
// them itself.
TEST_F(RunStartTest, FreshHeadClosesWhatAnAbandonedRunLeft) {
  TempOutput leftover;
  select_nc("part.nc", "%\nG01X1.\n%\n");
  DefineSettings.cut_thread_slices = 2;
  start_cut_workers();
  ASSERT_EQ(CutWorkerPool.active_slices, 2);
  RunControl.workers_running = 1;
  // Set after the workers were started, so the zero slices seen at the end mean that the old ones
  // were stopped and not replaced.
  DefineSettings.cut_thread_slices = 0;  // the new run starts none
  LimitReport.file = std::fopen("limitp.txt", "w");
  LimitReport.record_count = 4;
  LimitReport.which = 1;
  RunControl.nc_outputs_open = 1;
  // The open sub-program sits at index 1, matching the depth of 1.
  SubprogramStack.depth = 1;
  SubprogramStack.files[1] = std::tmpfile();
  InterferenceLog.use_interference2 = 1;
  InterferenceLog.alarm_file = std::fopen("alarm.txt", "w");
  ASSERT_EQ(temp_output_open(leftover, "interference.txt"), 1);
  std::fputs("left over", leftover.file);
  InterferenceLog.file = leftover.file;
  // The temporary path and the target go along with the handle, since closing the stream alone
  // would leave the half-written file on disk; its path is checked to be gone after the run.
  InterferenceLog.file_temp_path = leftover.temp_path;
  InterferenceLog.file_target = leftover.target;
  RunState.optimise_start_pending = 1;
  EXPECT_EQ(run_machining(nullptr, kCmdResultMachining), 0);
  EXPECT_EQ(InterferenceLog.file, nullptr);
  EXPECT_EQ(InterferenceLog.alarm_file, nullptr);
  EXPECT_FALSE(file_exists(leftover.temp_path));
  EXPECT_EQ(CutWorkerPool.active_slices, 0);
  EXPECT_TRUE(CutWorkerPool.cut_handles.empty());
  EXPECT_EQ(RunControl.workers_running, 0);
  EXPECT_EQ(RunControl.nc_outputs_open, 0);
  EXPECT_EQ(LimitReport.file, nullptr);
  EXPECT_EQ(SubprogramStack.files[1], nullptr);
  EXPECT_EQ(InterferenceLog.use_interference2, 0);
  EXPECT_EQ(RunState.optimise_start_pending, 0);
  EXPECT_TRUE(SideEffects.spawns.empty());  // nothing shown with the shell
  EXPECT_EQ(RunState.end_reason, END_NORMAL);
}

}  // namespace

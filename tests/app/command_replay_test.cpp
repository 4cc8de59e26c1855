// The batch replay against a recording main window: the commands in their order, the stops
// and the exit codes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/command_replay.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/command_ids.h"
#include "records/config_settings.h"
#include "records/nc.h"
#include "records/reset.h"
#include "records/run.h"
#include "records/workfile.h"
#include "support/temp_dir.h"

namespace {

std::vector<std::string> sent;
int nc_error = 0;       // what the select command leaves in NcStatus.error_code
int work_opened = 1;    // what the load leaves in WorkFileNames.test_opened
bool save_ok = true;
unsigned destroy_on = 0;  // a command that itself sends WM_DESTROY
bool run_starts = true;     // a run command takes the run request, as a started run does
bool fitting_fails = false;  // the select command finds no grid for the fitting work
bool report_fails = false;   // the report command cannot write the report
bool closed_in_run = false;  // Exit or the window's close stops the run

bool run_command(unsigned id) {
  for (unsigned run : {kCmdRealMachining, kCmdSkipMachining, kCmdResultMachining,
                       kCmdOptimisedOutput, kCmdFastSkipMachining, kCmdFastResultMachining,
                       kCmdSimulatorSlot0, kCmdSimulatorSlot1, kCmdSimulatorSlot2})
    if (id == run) return true;
  return false;
}

// What the recording window keeps of a command: its id, and ":argument" when not 0.
std::string cmd(unsigned id, intptr_t argument = 0) {
  return std::to_string(id) + (argument ? ":" + std::to_string(argument) : "");
}

intptr_t recording_proc(void* window, unsigned message, uintptr_t wparam, intptr_t lparam) {
  if (message == WM_COMMAND) {
    const unsigned id = unsigned(wparam & 0xFFFF);
    sent.push_back(cmd(id, lparam));
    if (id == kCmdSelectNc) NcStatus.error_code = nc_error;
    if (id == kCmdSelectNc && fitting_fails) NcRequestOutcome.fitting_work_failed = 1;
    if (id == kCmdVerifyReport && report_fails) NcRequestOutcome.report_failed = 1;
    if (run_command(id) && run_starts) CommandLineRequest.run_mode = kNoRunRequest;
    if (run_command(id) && closed_in_run) RunControl.exit_requested = 1;
    if (id == kCmdLoadWork) WorkFileNames.test_opened = work_opened;
    if (id == kCmdSaveWork) WorkSave.result = save_ok ? 1 : 0;
    if (id == destroy_on) send_message(window, WM_DESTROY, 0, 0);
    return 0;
  }
  if (message == WM_DESTROY) {
    sent.push_back("destroy");
    AppState.main_destroyed = 1;
    return 0;
  }
  if (message == WM_PAINT) {
    sent.push_back("paint");
    return 0;
  }
  return def_window_proc(window, message, wparam, lparam);
}

struct Case {
  const char* text;
  int nc_error, work_opened;
  bool save_ok;
  unsigned destroy_on;
  std::vector<std::string> expect;
  int exit_code;
  bool run_starts = true, fitting_fails = false, report_fails = false, closed_in_run = false;
};

TEST(CommandReplay, Table) {
  const Case cases[] = {
      // A work with an offset and an output: load, paint, offset, save, end; NC ignored.
      {"W.dmf part.nc -XOZ1 -O out", 0, 1, true, 0,
       {cmd(kCmdLoadWork), "paint", cmd(kCmdOffsetWork, 11), cmd(kCmdSaveWork, 1), "destroy"}, 0},
      // A work and an output without a run: load, save, end.
      {"W.dmf -O out.dmf", 0, 1, true, 0, {cmd(kCmdLoadWork), cmd(kCmdSaveWork, 1), "destroy"}, 0},
      // A failed save is a request not carried out.
      {"W.dmf -O out.dmf", 0, 1, false, 0, {cmd(kCmdLoadWork), cmd(kCmdSaveWork, 1), "destroy"}, 1},
      // NC data, the "A" report, mode 4 with "s2": select, simulator slot 1, report, stay.
      {"part.nc -VA -X4s2", 0, 1, true, 0,
       {cmd(kCmdSelectNc), cmd(kCmdSimulatorSlot1), cmd(kCmdVerifyReport)}, 0},
      {"part.nc -VA -X4s2n", 0, 1, true, 0,
       {cmd(kCmdSelectNc), cmd(kCmdSimulatorSlot1), cmd(kCmdVerifyReport, 1)}, 0},
      // Report mode 6 without a run: select, report not opened, end.
      {"part.nc -V6", 0, 1, true, 0, {cmd(kCmdSelectNc), cmd(kCmdVerifyReport, 1), "destroy"}, 0},
      // Mode 5 with an interpreter error at the selection: select, then nothing more.
      {"part.nc -X5", 5, 1, true, 0, {cmd(kCmdSelectNc)}, 1},
      // The batch run with a report after it and a save.
      {"part.nc -VA -X6 -O result.dmf", 0, 1, true, 0,
       {cmd(kCmdSelectNc), cmd(kCmdResultMachining), cmd(kCmdVerifyReport, 1), cmd(kCmdSaveWork, 1),
        "destroy"}, 0},
      // A missing work with a batch run: the load, then the end.
      {"gone.dmf part.nc -X6", 0, 0, true, 0, {cmd(kCmdLoadWork), "destroy"}, 1},
      // A fitted work saved without a run.
      {"part.nc -O fit.dmf", 0, 1, true, 0, {cmd(kCmdSelectNc), cmd(kCmdSaveWork, 1), "destroy"},
       0},
      // A command that destroys the window: nothing is sent after it, and the save it
      // left undone is a request not carried out.
      {"part.nc -VA -X6 -O r", 0, 1, true, kCmdResultMachining,
       {cmd(kCmdSelectNc), cmd(kCmdResultMachining), "destroy"}, 1},
      {"part.nc -X2", 0, 1, true, 0, {cmd(kCmdSelectNc), cmd(kCmdRealMachining)}, 0},
      {"part.nc -X3f", 0, 1, true, 0, {cmd(kCmdSelectNc), cmd(kCmdFastSkipMachining)}, 0},
      {"part.nc -X7", 0, 1, true, 0, {cmd(kCmdSelectNc), cmd(kCmdOptimisedOutput), "destroy"}, 0},
      // A run that does not start: neither the report after it nor the save follows.
      {"part.nc -VA -X6 -O r", 0, 1, true, 0,
       {cmd(kCmdSelectNc), cmd(kCmdResultMachining), "destroy"}, 1, false},
      {"part.nc -VA -X4s2 -O r", 0, 1, true, 0, {cmd(kCmdSelectNc), cmd(kCmdSimulatorSlot1)}, 1,
       false},
      // No grid for the fitting work: a run that was to end the program ends it at once.
      {"part.nc -V -X6 -O r", 0, 1, true, 0, {cmd(kCmdSelectNc), "destroy"}, 1, true, true},
      {"part.nc -X4", 0, 1, true, 0, {cmd(kCmdSelectNc), cmd(kCmdResultMachining)}, 1, false, true},
      {"part.nc -X1", 0, 1, true, 0, {cmd(kCmdSelectNc)}, 1, true, true},
      {"part.nc -O fit.dmf", 0, 1, true, 0, {cmd(kCmdSelectNc), cmd(kCmdSaveWork, 1), "destroy"}, 1,
       true, true},
      // A report that cannot be written: the run and the save still follow.
      {"part.nc -V -X6 -O r", 0, 1, true, 0,
       {cmd(kCmdSelectNc), cmd(kCmdVerifyReport, 1), cmd(kCmdResultMachining), cmd(kCmdSaveWork, 1),
        "destroy"},
       1, true, false, true},
      {"part.nc -VA -X6 -O r", 0, 1, true, 0,
       {cmd(kCmdSelectNc), cmd(kCmdResultMachining), cmd(kCmdVerifyReport, 1), cmd(kCmdSaveWork, 1),
        "destroy"},
       1, true, false, true},
      {"part.nc -V6", 0, 1, true, 0, {cmd(kCmdSelectNc), cmd(kCmdVerifyReport, 1), "destroy"}, 1,
       true, false, true},
      // The report after a run that Exit or the window's close stopped is written but not
      // opened (the window is going away); the save still follows.
      {"part.nc -VA -X2", 0, 1, true, 0,
       {cmd(kCmdSelectNc), cmd(kCmdRealMachining), cmd(kCmdVerifyReport)}, 0},
      {"part.nc -VA -X2 -O r", 0, 1, true, 0,
       {cmd(kCmdSelectNc), cmd(kCmdRealMachining), cmd(kCmdVerifyReport, 1), cmd(kCmdSaveWork, 1)},
       0, true, false, false, true},
  };
  TempDir logs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    reset_all_records();
    side_effects_reset();
    parse_command_line(c.text);
    OutputDataSettings.log_folder = logs.path;  // the replay's log lines stay in the test
    nc_error = c.nc_error;
    work_opened = c.work_opened;
    save_ok = c.save_ok;
    destroy_on = c.destroy_on;
    run_starts = c.run_starts;
    fitting_fails = c.fitting_fails;
    report_fails = c.report_fails;
    closed_in_run = c.closed_in_run;
    sent.clear();
    WindowSpec window_desc;
    window_desc.class_name = "ReplayTest";
    window_desc.proc = recording_proc;
    void* window = create_window(window_desc);
    ASSERT_NE(window, nullptr);
    AppState.main_destroyed = 0;
    sent.clear();
    run_command_line_actions(window);
    EXPECT_EQ(sent, c.expect);
    EXPECT_EQ(AppState.exit_code, c.exit_code);
    EXPECT_EQ(AppState.replay_done, 1);
    if (is_window(window)) destroy_window(window);
  }
}

// The report after a run that cannot be sent (the run ended on an interpreter alarm, or it
// has not ended) is a request not carried out, and stderr says why on one line.
TEST(CommandReplay, AReportAfterTheRunNotSentSaysWhy) {
  const struct {
    int error_code, run_mode;
    const char* why;
  } cases[] = {{5, 0, "the run ended on the NC data's alarm 5"}, {0, 1, "the run has not ended"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    reset_all_records();
    side_effects_reset();
    NcSelection.path = "/w/part.nc";
    NcStatus.error_code = c.error_code;
    RunState.run_mode = c.run_mode;
    CommandLineRequest.report_mode = 1;
    CommandLineRequest.report_after_run = 1;
    sent.clear();
    testing::internal::CaptureStderr();
    send_report_command(nullptr, 2);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(said, std::string("quarve: /w/part.nc - the report after the run is not written: ") +
                        c.why + "\n");
    EXPECT_EQ(AppState.exit_code, 1);
    EXPECT_EQ(CommandLineRequest.report_after_run, 0);
  }
  reset_all_records();
}

}  // namespace

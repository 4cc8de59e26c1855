// Shared set-up of the run tests: every record back at its reset state (after the files,
// workers and buffers a run holds are released), a private current folder for the report
// files, and a small work.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/log_file.h"
#include "engine/cut_workers.h"
#include "engine/work_grid.h"
#include "engine/work_state.h"
#include "nc/subprograms.h"
#include "platform/local_time.h"
#include "platform/side_effects.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/nc.h"
#include "records/run_reports.h"
#include "engine/engine_records.h"
#include "support/temp_dir.h"

inline void close_if_open(std::FILE*& f) {
  if (f) std::fclose(f);
  f = nullptr;
}

inline void reset_run_records() {
  close_if_open(NcSourceState.nc_file);
  close_if_open(RequiredLengthFile.file);
  if (!RequiredLengthFile.temp_path.empty()) std::remove(RequiredLengthFile.temp_path.c_str());
  close_if_open(LimitReport.file);
  close_if_open(InterferenceLog.alarm_file);
  if (InterferenceLog.file) {
    std::fclose(InterferenceLog.file);
    if (!InterferenceLog.file_temp_path.empty())
      std::remove(InterferenceLog.file_temp_path.c_str());
  }
  close_log_file();
  free_worker_arrays();  // stops any worker first
  free_preloaded_nc();
  reset_engine_records();
  local_time_unfix();
  side_effects_reset();
  SideEffects.boxes_to_stderr = false;
}

struct RunTest : ::testing::Test {
  std::unique_ptr<TempDir> dir;
  std::unique_ptr<ScopedCwd> cwd;

  void SetUp() override {
    reset_run_records();
    dir = std::make_unique<TempDir>();
    cwd = std::make_unique<ScopedCwd>(dir->path);
    // The run draws nothing and asks nothing unless a test says otherwise.
    DefineSettings.sound = 0;
    DefineSettings.progress_bar = 0;
    AppWindows.main_window = reinterpret_cast<void*>(0x1);
  }
  void TearDown() override {
    reset_run_records();
    cwd.reset();
    dir.reset();
  }

  // A 4 by 3 work of pitch 1 at height 10, its undo copy kept.
  static void make_work() {
    set_grid_geometry(4, 3, 1.0);
    WorkModel.top_z = 10.0;
    WorkModel.bottom_z = 0.0;
    ASSERT_EQ(alloc_work_grid(1), 1);
    WorkModel.allocated = 1;
    WorkModel.state = 0;
    init_work_model_view();
    fill_cell_bytes();
  }

  // The command line asks for a logging run (run request 5); the log goes to the
  // temporary folder and its time stamp is 2024/02/03 09:05:07.
  void request_logging_run() {
    OutputDataSettings.log_folder = dir->path;
    LocalTime t;
    t.year = 2024, t.month = 2, t.day = 3, t.hour = 9, t.minute = 5, t.second = 7;
    local_time_fix(t);
    CommandLineRequest.run_mode = kLoggedRunRequest;
  }

  // Selects an NC file of the temporary folder with the given text.
  void select_nc(const std::string& name, const std::string& text) {
    dir->write(name, text);
    NcSelection.path = dir->file(name);
    NcSelection.reader_slot = -1;
  }

  static std::string read_all(std::FILE* f) {
    std::string s;
    std::rewind(f);
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    return s;
  }

  static std::string fixture(const std::string& name) {
    std::FILE* f = std::fopen((std::string(QUARVE_FIXTURES) + "/run/" + name).c_str(), "rb");
    if (!f) return "<missing fixture " + name + ">";
    std::string s = read_all(f);
    std::fclose(f);
    return s;
  }
};

// A wait M code of a run the command line asked for, in process without a display: the run
// parks on its wait file, timer 5 polls the file on the virtual clock, and a delete that a
// helper window's timer makes resumes the run to its end; a file that nobody deletes ends
// the run after [Sync] "SYNC TIMEOUT". Neither touches the INI file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/start_up.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/reset.h"
#include "support/dmf_reader.h"
#include "support/temp_dir.h"

namespace {

const char* const kIni =
    "[Table]\nTarget_TTLdir=.\nTarget_CTLdir=.\nTarget_MTLdir=.\nTOOL_TABLE=t.ttl\n"
    "CONTROLLER_TABLE=t.ctl\nMACHINE_TABLE=t.mtl\n"
    "[DMFdata]\nTarget_DMFdir=.\nSAVE_LEVEL=1\nVALUE TYPE=REAL\nINITIAL SIZE=(0,0,-5,9,9,0)\n"
    "[NCdata]\nTarget_NCdir=.\n[OUTPUTdata]\nTarget_LOGdir=\n"
    "[Define]\nPITCH(WORK)=0.5\nPITCH(MOVE)=AUTO 1.0\nSOUND=OFF\nthreadnc=NO\n"
    "[Sync]\nSYNC TIMEOUT=5\n";
// The plunge at (10, 10) comes before the wait, the feed to (30, 10) after it.
const char* const kProgram =
    "%\nT1 M06\nS3000 M03\nG90 G00 X10. Y10. Z5.\nG01 Z-1. F300\nM100\nG01 X30.\nG00 Z5.\n"
    "M30\n%\n";

std::string g_wait_file;  // what the helper deletes

// The helper's only timer: the wait file is deleted, and the helper goes.
intptr_t deleting_proc(void* window, unsigned message, uintptr_t wparam, intptr_t lparam) {
  if (message != WM_TIMER) return def_window_proc(window, message, wparam, lparam);
  kill_timer(window, 1);
  std::remove(g_wait_file.c_str());
  destroy_window(window);
  return 0;
}

struct HeadlessWaitTest : ::testing::Test {
  TempDir dir;
  void SetUp() override {
    reset_all_records();
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    clock_use_virtual(true, 10000);
    dir.write("t.ini", kIni);
    dir.write("t.ttl", "I 1\nMAGAZINE 1 FLAT 10,30 \"FLAT D10\"\n  LENGTH 60\n");
    dir.write("t.ctl", "NAME(MAX20)= T\nUNIT= 1/1000\nDECIMAL POINT= NORMAL\nEOR= %\n"
                       "WAIT M-CODE= 100,mwait\n");
    dir.write("t.mtl", "NAME= M\nATC TYPE= DIRECT\n");
    dir.write("w.nc", kProgram);
    g_wait_file = dir.file("mwait");
  }
  void TearDown() override {
    side_effects_reset();
    clock_use_virtual(false);
    reset_all_records();
  }
  // The height of the saved work at (x, y).
  static float height_at(const DmfContents& d, double x, double y) {
    const int col = int((x - d.origin[0]) / d.pitch_repeat + 0.5);
    const int row = int((y - d.origin[1]) / d.pitch_repeat + 0.5);
    return d.heights[size_t(row) * size_t(d.nx) + size_t(col)];
  }
};

TEST_F(HeadlessWaitTest, TheWaitFileIsPolledUntilDeletedOrTheTimeOut) {
  struct Case {
    const char* run;
    int delete_after_ms;  // the helper deletes the file then; 0: nobody does
    int exit_code;
  } cases[] = {
      {"-X2", 3000, 0}, {"-X3", 3000, 0}, {"-X3f", 3000, 0}, {"-X4", 3000, 0},
      {"-X2", 0, 1},    {"-X4", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.run) + (c.delete_after_ms ? " deleted" : " left"));
    SetUp();
    const int64_t start = clock_ms();
    if (c.delete_after_ms) {
      WindowSpec helper;
      helper.class_name = "DELETER";
      helper.proc = deleting_proc;
      set_timer(create_window(helper), 1, unsigned(c.delete_after_ms));
    }
    const std::string command_line =
        std::string("-I t.ini -D(50,20,0,0,0,-10) w.nc ") + c.run + " -O out.dmf";
    testing::internal::CaptureStderr();
    int code;
    {
      ScopedCwd cwd(dir.path);
      code = win_main(command_line, SW_SHOWDEFAULT);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    const int64_t waited = clock_ms() - start;
    EXPECT_EQ(code, c.exit_code) << err;
    EXPECT_EQ(err.find("abandoned"), std::string::npos) << err;
    DmfContents d;
    std::string why;
    ASSERT_TRUE(read_dmf_file(dir.file("out.dmf"), d, &why)) << why;
    EXPECT_FLOAT_EQ(height_at(d, 10.0, 10.0), -1.0f);  // before the wait
    if (c.delete_after_ms) {
      // Resumed once the file had gone, and cut to the end.
      EXPECT_GE(waited, c.delete_after_ms);
      EXPECT_LT(waited, 5000);
      EXPECT_FLOAT_EQ(height_at(d, 25.0, 10.0), -1.0f);
      EXPECT_FALSE(file_exists(g_wait_file));
    } else {
      // Stopped after the time-out, the rest of the program not cut; stderr names the file.
      EXPECT_GE(waited, 5000);
      EXPECT_FLOAT_EQ(height_at(d, 25.0, 10.0), 0.0f);
      EXPECT_TRUE(file_exists(g_wait_file));
      const std::string where = std::filesystem::canonical(dir.path).string() + "/w.nc - ";
      const std::string text =
          AppState.english_ui
              ? "the wait file \"mwait\" of M100 was not deleted within 5 s ([Sync] SYNC "
                "TIMEOUT); the run is stopped."
              : "M100 の待ちファイル \"mwait\" が削除されませんでした（5 秒、[Sync] SYNC "
                "TIMEOUT）。実行を中止します。";
      EXPECT_NE(err.find("quarve: " + where + text + "\n"), std::string::npos) << err;
    }
    EXPECT_EQ(dir.read("t.ini"), kIni);
    std::remove(dir.file("out.dmf").c_str());
    std::remove(g_wait_file.c_str());
  }
}

}  // namespace

// Output files, the log and the message pump of the shell.
#include <gtest/gtest.h>

#include "app/log_file.h"
#include "engine/outbound.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/local_time.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/config_settings.h"
#include "records/reset.h"
#include "run/outbound.h"
#include "run/output_files.h"
#include "support/temp_dir.h"

namespace {

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    reset_all_records();
  }
  void TearDown() override {
    close_log_file();
    local_time_unfix();
    clock_use_virtual(false);
    side_effects_reset();
    reset_all_records();
  }
  TempDir dir;
};

TEST_F(ShellTest, OutputFileCreatesOneMissingFolder) {
  std::string folder = dir.file("out");
  std::FILE* f = open_output_file(0, folder + "/r.txt", folder, 1);
  ASSERT_NE(f, nullptr);
  std::fputs("x", f);
  std::fclose(f);
  EXPECT_EQ(dir.read("out/r.txt"), "x");

  f = open_output_file(1, folder + "/r.txt", folder, 1);  // append keeps what is there
  ASSERT_NE(f, nullptr);
  std::fputs("y", f);
  std::fclose(f);
  EXPECT_EQ(dir.read("out/r.txt"), "xy");
  EXPECT_TRUE(SideEffects.boxes.empty());
}

// The box keeps its text and says why under it.
TEST_F(ShellTest, OutputFileUnderAMissingParentFailsWithTheBox) {
  std::string folder = dir.file("missing/deeper");
  std::string path = folder + "/r.txt";
  struct {
    int english;
    const char* text;
  } languages[] = {{1, "Write protect\nNo such file or directory"},
                   {0, "書き込み保護されています\nNo such file or directory"}};
  for (auto l : languages) {
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    AppState.english_ui = l.english;
    EXPECT_EQ(open_output_file(0, path, folder, 1), nullptr);
    ASSERT_EQ(SideEffects.boxes.size(), 1u);
    EXPECT_EQ(SideEffects.boxes[0].caption, path);
    EXPECT_EQ(SideEffects.boxes[0].text, l.text);
    EXPECT_TRUE(SideEffects.boxes[0].type & MB_TOPMOST);
  }
  EXPECT_FALSE(dir_exists(dir.file("missing")));  // only one level is ever made
  side_effects_reset();
  EXPECT_EQ(open_output_file(0, path, folder, 0), nullptr);
  EXPECT_TRUE(SideEffects.boxes.empty());  // no box without the show flag
}

TEST_F(ShellTest, LogLineIsByteExact) {
  OutputDataSettings.log_folder = dir.file("logs");  // missing: made by the open
  local_time_fix(LocalTime{2024, 2, 3, 9, 5, 7});
  ASSERT_EQ(open_log_file(), 1);
  write_log_line("C:/nc/a.nc");
  close_log_file();
  EXPECT_EQ(dir.read("logs/quarve.log"), "2024/02/03 09:05:07\xEF\xBC\x9A" "C:/nc/a.nc");

  // The log is appended to; the writer ends its own lines.
  ASSERT_EQ(open_log_file(), 1);
  write_log_line(" - second\n");
  close_log_file();
  EXPECT_EQ(dir.read("logs/quarve.log"),
            "2024/02/03 09:05:07：C:/nc/a.nc2024/02/03 09:05:07： - second\n");
}

TEST_F(ShellTest, NoLogOpenWritesNothing) {
  OutputDataSettings.log_folder = dir.file("a/b");  // cannot be made: no log
  EXPECT_EQ(open_log_file(), 0);
  EXPECT_EQ(LogFile.stream, nullptr);
  write_log_line("lost");
  close_log_file();
  EXPECT_TRUE(SideEffects.boxes.empty());  // the log asks for no message
  EXPECT_FALSE(file_exists(dir.file("a/b/quarve.log")));
}

// A log that cannot be opened is said on stderr once, with the path and why, however often
// it is asked for, and a clean status becomes 1; a run's 255 stays. A log that opens says
// nothing and leaves the status alone.
TEST_F(ShellTest, ALogThatCannotBeOpenedIsSaidOnceAndFailsTheExitStatus) {
  dir.write("plain", "a file, not a folder");
  struct Case {
    std::string folder;
    int status_before;
    int status_after;
    const char* cause;  // nullptr: the log opens
  };
  const Case cases[] = {
      {dir.file("a/b"), 0, 1, "No such file or directory"},  // a missing parent folder
      {dir.file("plain/log"), 0, 1, "Not a directory"},
      {"/proc/nope/", 0, 1, "No such file or directory"},
      {dir.file("plain/log"), -1, -1, "Not a directory"},
      {dir.file("logs"), 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder + " from " + std::to_string(c.status_before));
    reset_all_records();
    OutputDataSettings.log_folder = c.folder;
    AppState.exit_code = c.status_before;
    testing::internal::CaptureStderr();
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(open_log_file(), c.cause ? 0 : 1);
      close_log_file();
    }
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string path = c.folder + (c.folder.back() == '/' ? "" : "/") + "quarve.log";
    EXPECT_EQ(said, c.cause ? "quarve: " + path + " - the log file cannot be written: " +
                                  c.cause + "\n"
                            : "");
    EXPECT_EQ(AppState.exit_code, c.status_after);
  }
}

// A log write that fails (here a full disk: the log's stream is /dev/full) is said on
// stderr once, as a log that cannot be opened is, however often the log is written and
// closed, and a clean status becomes 1; a run's 255 stays. The failure shows where the
// stream hands its bytes on: at the close for a line the buffer holds, at the write for
// one longer than the buffer. The records are still said on stderr.
TEST_F(ShellTest, ALogWriteThatFailsIsSaidOnceAndFailsTheExitStatus) {
  struct Case {
    size_t line_bytes;
    int status_before;
    int status_after;
  };
  const Case cases[] = {{40, 0, 1}, {1 << 20, 0, 1}, {40, -1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.line_bytes) + " bytes from " + std::to_string(c.status_before));
    reset_all_records();
    OutputDataSettings.log_folder = dir.file("logs");
    AppState.exit_code = c.status_before;
    const std::string line = "/jobs/a.nc - " + std::string(c.line_bytes, 'x') + "\n";
    testing::internal::CaptureStderr();
    for (int i = 0; i < 2; ++i) {
      LogFile.stream = std::fopen("/dev/full", "a");
      ASSERT_NE(LogFile.stream, nullptr);
      EXPECT_EQ(open_log_file(), 1);
      write_log_line(line.c_str());
      close_log_file();
    }
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string failure = "quarve: " + dir.file("logs") +
                                "/quarve.log - the log file cannot be written: No space left "
                                "on device\n";
    const size_t at = said.find(failure);
    EXPECT_NE(at, std::string::npos) << said.substr(0, 300);
    EXPECT_EQ(said.find(failure, at + 1), std::string::npos) << "said twice";
    EXPECT_NE(said.find("quarve: /jobs/a.nc - xxx"), std::string::npos);
    EXPECT_EQ(AppState.exit_code, c.status_after);
    EXPECT_EQ(LogFile.stream, nullptr);
  }
}

// A text of several lines (a plug-in's message, a box text handed on) is one event: one
// stamped line in the log and one line on stderr, its inner line ends written " - ". A
// line end at the text's start or end stays.
TEST_F(ShellTest, ALogTextOfSeveralLinesIsOneLine) {
  OutputDataSettings.log_folder = dir.file("logs");
  local_time_fix(LocalTime{2024, 2, 3, 9, 5, 7});
  testing::internal::CaptureStderr();
  ASSERT_EQ(open_log_file(), 1);
  write_log_line("/jobs/a.nc");
  write_log_text("(7) - Cut error\r\nof the plug-in\n\nline 2\n");
  write_log_line("/jobs/w.dmf - Broken Data?\n/jobs/w.dmf\n");
  close_log_file();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "quarve: /jobs/a.nc(7) - Cut error - of the plug-in - line 2\n"
            "quarve: /jobs/w.dmf - Broken Data? - /jobs/w.dmf\n");
  const std::string stamp = "2024/02/03 09:05:07\xEF\xBC\x9A";
  EXPECT_EQ(dir.read("logs/quarve.log"),
            stamp + "/jobs/a.nc(7) - Cut error - of the plug-in - line 2\n" + stamp +
                "/jobs/w.dmf - Broken Data? - /jobs/w.dmf\n");
}

TEST_F(ShellTest, EmptyLogFolderIsTheCurrentFolder) {
  ScopedCwd cwd(dir.path);
  ASSERT_EQ(open_log_file(), 1);
  write_log_line("here");
  close_log_file();
  EXPECT_NE(dir.read("quarve.log").find("here"), std::string::npos);
}

TEST_F(ShellTest, PumpOnlyWhenEnabledAndAtMostEveryThreeSeconds) {
  clock_use_virtual(true, 0);
  PumpState = {};
  AppState.pump_enabled = 0;
  clock_advance_virtual(10000);
  EXPECT_EQ(pump_messages(), 0);

  AppState.pump_enabled = 1;
  struct {
    int64_t at;
    int took;
  } steps[] = {{10000, 1}, {10001, 0}, {13000, 0}, {13001, 1}, {16001, 0}, {16002, 1}};
  for (auto s : steps) {
    clock_use_virtual(true, s.at);
    EXPECT_EQ(pump_messages(), s.took) << s.at;
  }
  clock_use_virtual(true, 500);  // the counter went back: a turn is taken
  EXPECT_EQ(pump_messages(), 1);
  EXPECT_EQ(PumpState.last_tick, 500);
}

TEST_F(ShellTest, FolderOf) {
  EXPECT_EQ(folder_of("/nc/parts/a.nc"), "/nc/parts/");
  EXPECT_EQ(folder_of("a.nc"), "");
  EXPECT_EQ(folder_of("dir\\a.nc"), "");  // a backslash is no separator
}

}  // namespace

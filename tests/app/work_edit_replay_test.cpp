// The command line's work edits end to end: a work written here from the file layout is
// loaded, edited and saved by the headless program; edits that cannot be carried out save
// nothing, end with 1 and say why in the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/dmf_reader.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

template <class T>
void put(std::string& out, T v) {
  char b[sizeof(T)];
  std::memcpy(b, &v, sizeof(T));
  out.append(b, sizeof(T));
}

// A work-model file: float heights with cell bytes, origin (10, 20), pitch 1, bottom 0.
std::string dmf_bytes(int nx, int ny, const std::vector<float>& h,
                      const std::vector<uint8_t>& cells) {
  std::string out = "QUARVE          ";
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (double v : identity) put(out, v);
  for (double v : {10.0, 20.0, 0.0}) put(out, v);
  put<int32_t>(out, nx);
  put<int32_t>(out, ny);
  put<int32_t>(out, 2);
  put(out, 1.0);
  put(out, 1.0);
  put(out, 0.0);
  put<int32_t>(out, 1);
  put<int32_t>(out, 0);
  for (float v : h) put(out, v);
  for (uint8_t c : cells) put(out, c);
  put<int32_t>(out, 0);
  put<int32_t>(out, 1);
  put(out, 0.0f);
  return out;
}

struct ReplayCase {
  std::vector<std::string> args;
  int exit_code;
  std::vector<float> heights;  // empty: no output file
  int nx;
  const char* logged = nullptr;  // the end of the log's one line; null: no log
};

constexpr const char* kNotEdited = "in.dmf - the work edit was not carried out; nothing is saved";

TEST(WorkEditReplay, CommandLineEditsSaveTheEditedWork) {
  // Rows 1 2 3 / 11 12 13; cell 0: pen 3 and paint, cell 1: pen 2.
  const std::vector<float> h = {1, 2, 3, 11, 12, 13};
  const std::vector<uint8_t> cells = {0x07, 0x04, 0, 0, 0, 0};
  const ReplayCase cases[] = {
      {{"-D", "in.dmf", "-XR1", "-O", "out.dmf"}, 0, {11, 1, 12, 2, 13, 3}, 2},
      {{"-D", "in.dmf", "-XR4", "-O", "out.dmf"}, 0, {3, 2, 1, 13, 12, 11}, 3},
      {{"-D", "in.dmf", "-XOZ-1", "-O", "out.dmf"}, 0, {0, 1, 2, 10, 11, 12}, 3},
      {{"-D", "in.dmf", "-XMS(5,-2,1)", "-O", "out.dmf"}, 0, {2, 3, 4, 12, 13, 14}, 3},
      {{"-D", "in.dmf", "-XPP", "-O", "out.dmf"}, 0, h, 3},
      {{"-D", "in.dmf", "-XP3C", "-O", "out.dmf"}, 0, h, 3},
      {{"-DPX010", "in.dmf", "-O", "out.dmf"}, 0, {20, 21, 22, 10, 11, 12}, 3},
      // A work that is not there or is refused: logged as unattended work is.
      {{"-D", "gone.dmf", "-XR1", "-O", "out.dmf"}, 1, {}, 0,
       "gone.dmf - 被切削材データが存在しません"},
      {{"-D", "plain.DMFZ", "-XR1", "-O", "out.dmf"}, 1, {}, 0,
       "plain.DMFZ - Broken Data? (警告)"},
      {{"-D", "in.dmf", "-XAH", "m.dmf", "-O", "out.dmf"}, 0, h, 3},
      // Edits that edit nothing: a modifier no library was loaded under, a merge file that
      // is not there, a difference paint without a basic model.
      {{"-D", "in.dmf", "-Xqvmod", "-O", "out.dmf"}, 1, {}, 0, kNotEdited},
      {{"-D", "in.dmf", "-XAL", "gone.dmf", "-O", "out.dmf"}, 1, {}, 0, kNotEdited},
      {{"-D", "in.dmf", "-XD", "-O", "out.dmf"}, 1, {}, 0, kNotEdited},
  };
  for (const ReplayCase& c : cases) {
    std::string text;
    for (const std::string& a : c.args) text += a + " ";
    SCOPED_TRACE(text);
    TempDir dir;
    for (const auto& e : fs::directory_iterator(fs::path(QUARVE_SOURCE_DIR) / "examples"))
      fs::copy_file(e.path(), fs::path(dir.path) / e.path().filename());
    dir.write("in.dmf", dmf_bytes(3, 2, h, cells));
    dir.write("m.dmf", dmf_bytes(3, 2, h, cells));
    dir.write("plain.DMFZ", dmf_bytes(3, 2, h, cells));  // not compressed
    std::vector<std::string> args = {"-I", "quarve.ini"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramResult r = run_program(QUARVE_PROGRAM, args, dir.path, 60);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    if (c.logged) {
      // One line, ending with the file's name and the message.
      const std::string log = dir.read("quarve.log");
      const std::string tail = "/" + std::string(c.logged) + "\n";
      EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
      ASSERT_GE(log.size(), tail.size()) << log;
      EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
    } else {
      EXPECT_FALSE(fs::exists(dir.file("quarve.log")));
    }
    if (c.heights.empty()) {
      EXPECT_FALSE(fs::exists(dir.file("out.dmf")));
      continue;
    }
    DmfContents d;
    std::string why;
    ASSERT_TRUE(read_dmf_file(dir.file("out.dmf"), d, &why)) << why;
    EXPECT_EQ(d.nx, c.nx);
    EXPECT_EQ(d.heights, c.heights);
    if (text.find("-XPP") != std::string::npos) {
      for (uint8_t b : d.cells) EXPECT_EQ(b & 1, 1);
    }
    if (text.find("-XP3C") != std::string::npos) {
      ASSERT_GE(d.cells.size(), 2u);
      EXPECT_EQ(d.cells[0], 0x01);  // pen 3 gone, the paint kept
      EXPECT_EQ(d.cells[1], 0x04);  // pen 2 kept
    }
    if (text.find("-DPX010") != std::string::npos) {
      ASSERT_GE(d.cells.size(), 3u);
      EXPECT_EQ(d.cells[2], 0x06);  // pen 3 kept, the paint not
      EXPECT_EQ(d.cells[1], 0x04);
      EXPECT_EQ(d.cells[0], 0x00);
    }
  }
}

}  // namespace

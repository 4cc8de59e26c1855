// The program run unattended without a display: the bundled example job fitted, run,
// reported and saved; a flat-mill slot job through every end of a command-line request
// (a fitting work without a grid, a refused work, a report, a save or a file of the run
// that cannot be written among them), its saved work read back by a reader of the file
// layout of its own.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/dmf_reader.h"
#include "support/run_program.h"
#include "support/save_targets.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct Case {
  std::vector<std::string> args;
  int exit_code;
  bool result_saved;
  bool report_written;
};

TEST(BatchEndToEnd, ExampleJob) {
  const Case cases[] = {
      {{"-I", "quarve.ini", "example.nc", "-VA", "-X6", "-O", "result.dmf"}, 0, true, true},
      {{"-I", "quarve.ini", "example.nc", "-X6", "-O", "result.dmf"}, 0, true, false},
      {{"-I", "quarve.ini", "gone.nc", "-X6", "-O", "result.dmf"}, 1, false, false},
      {{"-I", "quarve.ini", "-D", "nowork.dmf", "example.nc", "-X6", "-O", "result.dmf"}, 1,
       false, false},
  };
  for (const Case& c : cases) {
    std::string text;
    for (const std::string& a : c.args) text += a + " ";
    SCOPED_TRACE(text);
    TempDir dir;
    for (const auto& e : fs::directory_iterator(fs::path(QUARVE_SOURCE_DIR) / "examples"))
      fs::copy_file(e.path(), fs::path(dir.path) / e.path().filename());
    const std::string ini_before = dir.read("quarve.ini");
    ProgramResult r = run_program(QUARVE_PROGRAM, c.args, dir.path, 120);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_EQ(fs::exists(dir.file("result.dmf")), c.result_saved);
    EXPECT_EQ(fs::exists(dir.file("verify.txt")), c.report_written);
    EXPECT_EQ(dir.read("quarve.ini"), ini_before);
    if (c.exit_code == 0) {
      // The run's log line: stamp, the full-width colon, the NC path, the line end.
      const std::string log = dir.read("quarve.log");
      const std::string tail =
          "\xEF\xBC\x9A" + fs::canonical(dir.path).string() + "/example.nc\n";
      ASSERT_GE(log.size(), tail.size());
      EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
    }
  }
}

// Without a display nobody changed what the exit writes back (the window, the colours, the
// work box): runs that are not batch runs leave the INI file as the user wrote it, the box
// of the fitted work included.
TEST(BatchEndToEnd, WithoutADisplayTheIniIsLeftAsItIs) {
  for (const char* request : {"-X5", "-X5f", "-X5n", "-V5", "-X4"}) {
    SCOPED_TRACE(request);
    TempDir dir;
    for (const auto& e : fs::directory_iterator(fs::path(QUARVE_SOURCE_DIR) / "examples"))
      fs::copy_file(e.path(), fs::path(dir.path) / e.path().filename());
    const std::string ini_before = dir.read("quarve.ini");
    ProgramResult r = run_program(QUARVE_PROGRAM, {"-I", "quarve.ini", "example.nc", request},
                                  dir.path, 120);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(dir.read("quarve.ini"), ini_before);
  }
}

// The slot job: a flat D10 mill cuts a slot 3 deep from (0,10) to (40,10). The work is
// fitted to the cutting moves, grown by 10 in X and Y, its top 3 above the slot's floor.
const char* const kIni =
    "[Table]\nTarget_TTLdir=.\nTarget_CTLdir=.\nTarget_MTLdir=.\nTOOL_TABLE=t.ttl\n"
    "CONTROLLER_TABLE=t.ctl\nMACHINE_TABLE=t.mtl\n"
    "[DMFdata]\nTarget_DMFdir=.\nSAVE_LEVEL=1\nVALUE TYPE=REAL\n"
    "[NCdata]\nTarget_NCdir=.\n"
    "[OUTPUTdata]\nTarget_LOGdir=log\nTarget_VERIFYdir=.\nVERIFY SUFFIX=txt\n"
    "[Define]\nPITCH(WORK)=0.5\nPITCH(MOVE)=AUTO 1.0\nWORK MARGIN(X)=10\n"
    "WORK MARGIN(Y)=10\nWORK MARGIN(Z)=3\nSOUND=OFF\nthreadnc=NO\n";
const char* const kCtl = "NAME(MAX20)= T\nUNIT= 1/1000\nDECIMAL POINT= NORMAL\nEOR= %\n";
const char* const kSlot =
    "%\nO0001\nG90 G54 G17\nT1 M06\nS3000 M03\nG00 X0. Y10. Z5.\nG00 Z1.\n"
    "G01 Z-3. F300\nX40. F600\nG00 Z5.\nM30\n%\n";
// Stamp, full-width colon: the 22 bytes every log line begins with.
constexpr size_t kStampBytes = 22;
const std::string kColon = "\xEF\xBC\x9A";

bool stamped(const std::string& line) {
  const std::string shape = "dddd/dd/dd dd:dd:dd";
  if (line.size() < kStampBytes) return false;
  for (size_t i = 0; i < shape.size(); ++i)
    if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(line[i])) : line[i] != shape[i])
      return false;
  return line.compare(19, 3, kColon) == 0;
}

// The log's lines without their stamps; a line without one is kept whole, so that a
// comparison shows it.
std::vector<std::string> unstamped_lines(const std::string& log) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < log.size();) {
    const size_t end = log.find('\n', at);
    const std::string line = log.substr(at, end == std::string::npos ? end : end - at);
    lines.push_back(stamped(line) ? line.substr(kStampBytes) : line);
    at = end == std::string::npos ? log.size() : end + 1;
  }
  return lines;
}

// Every file and folder below the folder, relative, in order.
std::vector<std::string> listing(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
    names.push_back(std::filesystem::relative(e.path(), folder).string());
  std::sort(names.begin(), names.end());
  return names;
}

struct SlotJob {
  TempDir dir;
  std::string ini;
  SlotJob() {
    dir.write("t.ini", kIni);
    dir.write("t.ttl", "I 1\nMAGAZINE 1 FLAT 10,30 \"FLAT D10\"\n  LENGTH 60\n");
    dir.write("t.ctl", kCtl);
    dir.write("s.ctl", std::string(kCtl) + "STOP OPTION= NORMAL\n");
    dir.write("t.mtl", "NAME= M\nATC TYPE= DIRECT\n");
    dir.write("verify_form.def", "VOLUME=$VOLUME\nEND\n");
    dir.write("slot.nc", kSlot);
    // A rapid move sideways at the slot's depth, into the material beside it.
    dir.write("rapid.nc",
              "%\nO0002\nG90 G54 G17\nT1 M06\nS3000 M03\nG00 X0. Y10. Z5.\nG01 Z-3. F300\n"
              "X40. F600\nG00 Y20.\nG00 Z5.\nM30\n%\n");
    // An optional stop half way along the slot.
    dir.write("m00.nc",
              "%\nO0003\nG90 G54 G17\nT1 M06\nS3000 M03\nG00 X0. Y10. Z5.\nG01 Z-3. F300\n"
              "X20. F600\nM00\nX40.\nG00 Z5.\nM30\n%\n");
    // No "%" although the controller's EOR is "%".
    dir.write("noeor.nc", "O0004\nG00 X0 Y0 Z5\nG01 Z-1 F100\nM30\n");
    // A cut out to (900000, 900000): no grid can take the work fitted to it.
    dir.write("far.nc",
              "%\nO0005\nG90 G54 G17\nT1 M06\nS3000 M03\nG00 X0. Y10. Z5.\nG01 Z-3. F300\n"
              "X900000. Y900000. F600\nG00 Z5.\nM30\n%\n");
    dir.write("broken.dmf", "not a work");
    // A work file the user may not write.
    dir.write("kept.dmf", "kept");
    std::filesystem::permissions(dir.file("kept.dmf"), std::filesystem::perms::owner_read);
    // The report two folder levels down (only one is made), and below a plain file.
    std::string deep = kIni, below_file = kIni;
    const std::string folder_key = "Target_VERIFYdir=.";
    deep.replace(deep.find(folder_key), folder_key.size(), "Target_VERIFYdir=a/b");
    below_file.replace(below_file.find(folder_key), folder_key.size(), "Target_VERIFYdir=plain");
    dir.write("deep.ini", deep);
    dir.write("file.ini", below_file);
    dir.write("plain", "x");
    // The optimised NC output beside the program, or two folder levels down.
    dir.write("opt.ini", std::string(kIni) + "[Optimize]\nOPT-NC=YES\n");
    dir.write("optdeep.ini",
              std::string(kIni) + "[Optimize]\nOPT-NC=YES\nTarget_OPT-NCdir=a/b\n");
    ini = dir.read("t.ini");
  }
  std::string where() const { return std::filesystem::canonical(dir.path).string() + "/"; }
  std::string log() const { return dir.read("log/quarve.log"); }
  bool exists(const std::string& name) const { return std::filesystem::exists(dir.file(name)); }
  // The value after "VOLUME=" in the report.
  double volume() const {
    const std::string r = dir.read("verify.txt");
    const size_t at = r.find("VOLUME=");
    return at == std::string::npos ? NAN : std::strtod(r.c_str() + at + 7, nullptr);
  }
};

// The slot, read back: the floor 3 deep wherever the whole tool passed (a pitch of slack
// inside its footprint), the top untouched a pitch outside it.
void expect_slot(const DmfContents& d) {
  EXPECT_EQ(d.magic, "QUARVE          ");
  EXPECT_EQ(d.reserved, 2);
  EXPECT_EQ(d.pitch_repeat, 0.5);
  EXPECT_EQ(d.unit, 0.0);
  EXPECT_EQ(d.content_code, 0);
  EXPECT_NE(d.layout_code, 1);  // a cut work: the full grid
  EXPECT_EQ(d.trailer[0], 0);
  EXPECT_EQ(d.trailer[1], 1);
  EXPECT_NEAR(d.origin[0], -10.0, 1e-9);
  EXPECT_NEAR(d.origin[1], 0.0, 1e-9);
  EXPECT_EQ(d.nx, 121);
  EXPECT_EQ(d.ny, 41);
  EXPECT_FLOAT_EQ(d.bottom, -13.0f);
  int floor = 0, top = 0;
  for (int row = 0; row < d.ny; ++row) {
    for (int col = 0; col < d.nx; ++col) {
      const double x = d.origin[0] + col * d.pitch_repeat, y = d.origin[1] + row * d.pitch_repeat;
      const double along = std::fmin(std::fmax(x, 0.0), 40.0);
      const double dist = std::hypot(x - along, y - 10.0);
      const float h = d.heights[size_t(row) * size_t(d.nx) + size_t(col)];
      if (dist < 5.0 - 0.5) {
        EXPECT_NEAR(h, -3.0f, 1e-4) << x << " " << y;
        ++floor;
      } else if (dist > 5.0 + 0.5) {
        EXPECT_FLOAT_EQ(h, 0.0f) << x << " " << y;
        ++top;
      }
    }
  }
  EXPECT_GT(floor, 1000);
  EXPECT_GT(top, 1000);
}

struct SlotCase {
  std::vector<std::string> args;
  int exit_code;
  std::function<void(const SlotJob&)> expect;
};

TEST(BatchEndToEnd, SlotJob) {
  const SlotCase cases[] = {
      {{"-I", "t.ini", "slot.nc", "-X6", "-O", "result.dmf"}, 0,
       [](const SlotJob& j) {
         // The whole log: one stamped line with the NC path, ended by the replay.
         const std::string log = j.log();
         EXPECT_TRUE(stamped(log)) << log;
         EXPECT_EQ(log.substr(kStampBytes), j.where() + "slot.nc\n");
         DmfContents d;
         std::string why;
         ASSERT_TRUE(read_dmf_file(j.dir.file("result.dmf"), d, &why)) << why;
         expect_slot(d);
         EXPECT_FALSE(j.exists("verify.txt"));
       }},
      {{"-I", "t.ini", "rapid.nc", "-X6", "-O", "result.dmf"}, 255,
       [](const SlotJob& j) {
         // The rapid check (INTERFERENCE's default) stops the run: the line, then
         // "(line) - " and the message.
         EXPECT_EQ(j.log().substr(kStampBytes),
                   j.where() + "rapid.nc(9) - 工具が破損しました(G00干渉)\n");
         DmfContents d;
         EXPECT_TRUE(read_dmf_file(j.dir.file("result.dmf"), d));
       }},
      // Without a display a run that would leave the window open ends the program too: its
      // alarm fails the exit code; nothing is logged, the result is saved.
      {{"-I", "t.ini", "rapid.nc", "-X4", "-O", "result.dmf"}, 255,
       [](const SlotJob& j) {
         EXPECT_FALSE(j.exists("log/quarve.log"));
         EXPECT_TRUE(j.exists("result.dmf"));
       }},
      {{"-I", "t.ini", "rapid.nc", "-X3f"}, 255, [](const SlotJob&) {}},
      // A "-" alone takes nothing after it: the run, its log line and the save follow.
      {{"-I", "t.ini", "slot.nc", "-", "-X6", "-", "-O", "result.dmf"}, 0,
       [](const SlotJob& j) {
         EXPECT_EQ(unstamped_lines(j.log()), std::vector<std::string>{j.where() + "slot.nc"});
         DmfContents d;
         ASSERT_TRUE(read_dmf_file(j.dir.file("result.dmf"), d));
         expect_slot(d);
       }},
      {{"-I", "t.ini", "slot.nc", "-VA", "-X6", "-O", "result.dmf"}, 0,
       [](const SlotJob& j) {
         EXPECT_LT(j.volume(), -1000.0);  // removed, after the run
         EXPECT_TRUE(j.exists("result.dmf"));
       }},
      {{"-I", "t.ini", "slot.nc", "-V6"}, 0,
       [](const SlotJob& j) {
         EXPECT_EQ(j.dir.read("verify.txt"), "VOLUME=0.000\nEND\n");  // no work
         EXPECT_FALSE(j.exists("result.dmf"));
       }},
      {{"-I", "t.ini", "gone.nc", "-X6", "-O", "result.dmf"}, 1,
       [](const SlotJob& j) {
         EXPECT_EQ(j.log().substr(kStampBytes), "gone.nc - NCデータが存在しません\n");
         EXPECT_FALSE(j.exists("result.dmf"));
       }},
      {{"-I", "t.ini", "-D", "nowork.dmf", "slot.nc", "-V6"}, 1,
       [](const SlotJob& j) {
         const std::vector<std::string> lines = unstamped_lines(j.log());
         ASSERT_EQ(lines.size(), 1u);
         EXPECT_NE(lines[0].find("/nowork.dmf - 被切削材データが存在しません"), std::string::npos);
       }},
      {{"-I", "t.ini", "-D", "nowork.dmf", "slot.nc", "-X6", "-O", "result.dmf"}, 1,
       [](const SlotJob& j) {
         const std::string tail = "/nowork.dmf - 被切削材データが存在しません\n";
         const std::string log = j.log();
         ASSERT_GE(log.size(), tail.size()) << log;
         EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
         EXPECT_FALSE(j.exists("result.dmf"));
       }},
      {{"-I", "t.ini", "noeor.nc", "-X6", "-O", "result.dmf"}, 1,
       [](const SlotJob& j) {
         EXPECT_EQ(j.log().substr(kStampBytes),
                   j.where() + "noeor.nc(4) - 開始コード(%)が見つかりません!\n");
         EXPECT_FALSE(j.exists("result.dmf"));
       }},
      // Only the fitting work and its save: the selection fails, nothing is saved.
      {{"-I", "t.ini", "noeor.nc", "-O", "fit.dmf"}, 1,
       [](const SlotJob& j) { EXPECT_FALSE(j.exists("fit.dmf")); }},
      // The optional stop parks the run; the replay abandons it, says so with the stop's
      // line, reports and saves.
      {{"-I", "t.ini", "-C", "s.ctl", "m00.nc", "-VA", "-X6", "-O", "result.dmf"}, 255,
       [](const SlotJob& j) {
         EXPECT_TRUE(j.exists("result.dmf"));
         const std::string report = j.dir.read("verify.txt");
         EXPECT_EQ(report.substr(report.find("\n")), "\nEND\n");
         EXPECT_LT(j.volume(), -100.0);
         EXPECT_EQ(j.log().substr(kStampBytes),
                   j.where() + "m00.nc(9) - the run was left stopped at M00 and abandoned\n");
       }},
      // The optimised output's run never parks: it passes the stop and cuts to the end.
      {{"-I", "t.ini", "-C", "s.ctl", "m00.nc", "-X7", "-O", "result.dmf"}, 0,
       [](const SlotJob& j) {
         EXPECT_EQ(unstamped_lines(j.log()), std::vector<std::string>{j.where() + "m00.nc"});
         DmfContents d;
         ASSERT_TRUE(read_dmf_file(j.dir.file("result.dmf"), d));
         expect_slot(d);
       }},
      {{}, 1,
       [](const SlotJob& j) {
         EXPECT_FALSE(j.exists("log/quarve.log"));
         EXPECT_FALSE(j.exists("result.dmf"));
       }},
      // No grid for the fitting work: logged with the NC path, nothing run or saved.
      {{"-I", "t.ini", "far.nc", "-X6", "-O", "result.dmf"}, 1,
       [](const SlotJob& j) {
         EXPECT_EQ(unstamped_lines(j.log()),
                   std::vector<std::string>{j.where() + "far.nc - Memory over! Try again! (Work Size)"});
         EXPECT_FALSE(j.exists("result.dmf"));
       }},
      {{"-I", "t.ini", "far.nc", "-O", "fit.dmf"}, 1,
       [](const SlotJob& j) {
         EXPECT_EQ(unstamped_lines(j.log()),
                   std::vector<std::string>{j.where() + "far.nc - Memory over! Try again! (Work Size)"});
         EXPECT_FALSE(j.exists("fit.dmf"));
       }},
      {{"-I", "t.ini", "far.nc", "-X4"}, 1,
       [](const SlotJob& j) { EXPECT_EQ(unstamped_lines(j.log()).size(), 1u); }},
      {{"-I", "t.ini", "far.nc", "-X1"}, 1,
       [](const SlotJob& j) { EXPECT_EQ(unstamped_lines(j.log()).size(), 1u); }},
      // A pitch below 0 counts no grid (or the command line refuses it): a logged failure.
      {{"-I", "t.ini", "slot.nc", "-P(-1,0)", "-X6", "-O", "result.dmf"}, 1,
       [](const SlotJob& j) {
         const std::vector<std::string> lines = unstamped_lines(j.log());
         ASSERT_FALSE(lines.empty());
         EXPECT_TRUE(stamped(j.log())) << j.log();
         EXPECT_FALSE(j.exists("result.dmf"));
       }},
      // A work file refused as broken: logged in place of the box, as a missing one is;
      // no run and no save.
      {{"-I", "t.ini", "-D", "broken.dmf", "slot.nc", "-X6"}, 1,
       [](const SlotJob& j) {
         EXPECT_EQ(unstamped_lines(j.log()),
                   std::vector<std::string>{j.where() + "broken.dmf - Broken Data? (警告)"});
       }},
      {{"-I", "t.ini", "-D", "broken.dmf", "slot.nc", "-V6"}, 1,
       [](const SlotJob& j) {
         EXPECT_EQ(unstamped_lines(j.log()),
                   std::vector<std::string>{j.where() + "broken.dmf - Broken Data? (警告)"});
       }},
      {{"-I", "t.ini", "-D", "broken.dmf", "-O", "result.dmf"}, 1,
       [](const SlotJob& j) {
         EXPECT_EQ(unstamped_lines(j.log()),
                   std::vector<std::string>{j.where() + "broken.dmf - Broken Data? (警告)"});
         EXPECT_FALSE(j.exists("result.dmf"));
       }},
      // A save that fails: the output path and why, after the run's line; the file in the
      // way as it was.
      {{"-I", "t.ini", "slot.nc", "-X6", "-O", "plain/result.dmf"}, 1,
       [](const SlotJob& j) {
         EXPECT_EQ(unstamped_lines(j.log()),
                   (std::vector<std::string>{j.where() + "slot.nc",
                                             "plain/result.dmf - Write Error (Disk Over?)"
                                             ": Not a directory"}));
         EXPECT_EQ(j.dir.read("plain"), "x");
       }},
      {{"-I", "t.ini", "slot.nc", "-O", "kept.dmf"}, 1,
       [](const SlotJob& j) {
         EXPECT_EQ(unstamped_lines(j.log()),
                   std::vector<std::string>{"./kept.dmf - Write Error (Disk Over?)"
                                            ": Permission denied"});
         EXPECT_EQ(j.dir.read("kept.dmf"), "kept");
       }},
      // A report that cannot be written: logged with the NC path and the report's path;
      // the run still runs and its result is saved.
      {{"-I", "deep.ini", "slot.nc", "-V6"}, 1,
       [](const SlotJob& j) {
         EXPECT_EQ(unstamped_lines(j.log()),
                   std::vector<std::string>{j.where() +
                                            "slot.nc - 書き込み保護されています (a/b/verify.txt)"
                                            ": No such file or directory"});
         EXPECT_FALSE(j.exists("a"));
       }},
      {{"-I", "deep.ini", "slot.nc", "-V5"}, 1,
       [](const SlotJob& j) { EXPECT_EQ(unstamped_lines(j.log()).size(), 1u); }},
      {{"-I", "deep.ini", "slot.nc", "-V"}, 1,
       [](const SlotJob& j) { EXPECT_EQ(unstamped_lines(j.log()).size(), 1u); }},
      {{"-I", "file.ini", "slot.nc", "-V6"}, 1,
       [](const SlotJob& j) {
         EXPECT_EQ(unstamped_lines(j.log()),
                   std::vector<std::string>{j.where() +
                                            "slot.nc - 書き込み保護されています (plain/verify.txt)"
                                            ": Not a directory"});
         EXPECT_EQ(j.dir.read("plain"), "x");
       }},
      {{"-I", "deep.ini", "slot.nc", "-VA", "-X6", "-O", "result.dmf"}, 1,
       [](const SlotJob& j) {
         EXPECT_EQ(unstamped_lines(j.log()),
                   (std::vector<std::string>{
                       j.where() + "slot.nc",
                       j.where() + "slot.nc - 書き込み保護されています (a/b/verify.txt)"
                                   ": No such file or directory"}));
         DmfContents d;
         ASSERT_TRUE(read_dmf_file(j.dir.file("result.dmf"), d));
         expect_slot(d);
       }},
      {{"-I", "deep.ini", "slot.nc", "-V", "-X6", "-O", "result.dmf"}, 1,
       [](const SlotJob& j) {
         EXPECT_EQ(unstamped_lines(j.log()),
                   (std::vector<std::string>{
                       j.where() + "slot.nc - 書き込み保護されています (a/b/verify.txt)"
                                   ": No such file or directory",
                       j.where() + "slot.nc"}));
         DmfContents d;
         ASSERT_TRUE(read_dmf_file(j.dir.file("result.dmf"), d));
         expect_slot(d);
       }},
      {{"-I", "deep.ini", "slot.nc", "-VA", "-X4", "-O", "result.dmf"}, 1,
       [](const SlotJob& j) {
         EXPECT_EQ(unstamped_lines(j.log()).size(), 1u);
         EXPECT_TRUE(j.exists("result.dmf"));
       }},
      // The optimised output: written, or logged on the run's line when it cannot be.
      {{"-I", "opt.ini", "slot.nc", "-X7", "-O", "result.dmf"}, 0,
       [](const SlotJob& j) {
         EXPECT_EQ(unstamped_lines(j.log()), std::vector<std::string>{j.where() + "slot.nc"});
         EXPECT_NE(j.dir.read("OPTNC.NC").find("G01"), std::string::npos);
         EXPECT_TRUE(j.exists("result.dmf"));
       }},
      {{"-I", "optdeep.ini", "slot.nc", "-X7", "-O", "result.dmf"}, 1,
       [](const SlotJob& j) {
         EXPECT_EQ(unstamped_lines(j.log()),
                   std::vector<std::string>{j.where() +
                                            "slot.nc - 書き込み保護されています (a/b/OPTNC.NC): "
                                            "No such file or directory"});
         EXPECT_FALSE(j.exists("a"));
         EXPECT_TRUE(j.exists("result.dmf"));
       }},
  };
  for (const SlotCase& c : cases) {
    std::string text;
    for (const std::string& a : c.args) text += a + " ";
    SCOPED_TRACE(text);
    SlotJob job;
    ProgramResult r = run_program(QUARVE_PROGRAM, c.args, job.dir.path, 60);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    c.expect(job);
    EXPECT_EQ(job.dir.read("t.ini"), job.ini);
  }
}

// A program the interpreter refuses is refused at its selection, whether the work is
// fitted to it or given with it, in a logged run and in one that is not: exit 1, the same
// message on the log's line (said on stderr with it), nothing run or saved. The line is the
// NC line, also for a line that never ends.
TEST(BatchEndToEnd, AProgramRefusedAtItsSelectionIsRefusedOnAGivenWorkToo) {
  SlotJob job;
  job.dir.write("empty.nc", "");
  job.dir.write("long.nc", "%\nG90\n" + std::string(5 << 20, 'X'));
  job.dir.write("repeat.nc",
                "%\nG90 G00 X0. Y10. Z5.\nG91 G81 X1. Z-2. R1. F100 L10000\nG80\nM30\n%\n");
  job.dir.write("negative.nc", "%\nG90 G00 X0. Y10. Z5.\nG01 Z-3. F-100\nX40.\nM30\n%\n");
  job.dir.write("bigtool.nc", "%\nG90 G00 X0. Y10. Z5.\nT99999999999 M06\nG01 Z-3. F100\nM30\n%\n");
  struct Case {
    const char* nc;
    const char* message;  // after the NC path
  } cases[] = {
      {"empty.nc", "(0) - 開始コード(%)が見つかりません!"},
      {"long.nc", "(3) - NC行エラー - 4MB以内に行末がありません"},
      {"repeat.nc", "(3) - 繰り返し回数エラー - L/Kが9999を超えています"},
      {"negative.nc", "(3) - 送り速度エラー - Fが負の値です"},
      {"bigtool.nc", "(3) - Tコードエラー - Tが2147483647を超えています"},
  };
  for (const Case& c : cases) {
    const std::string path = job.where() + c.nc;
    for (const char* work : {"", "-D(60,30,0,-10,0,-10)"}) {
      for (const char* run : {"-X6", "-X4"}) {
        std::vector<std::string> args = {"-I", "t.ini"};
        if (*work) args.push_back(work);
        for (const char* a : {c.nc, run, "-O", "result.dmf"}) args.push_back(a);
        SCOPED_TRACE(std::string(c.nc) + " " + work + " " + run);
        std::remove(job.dir.file("log/quarve.log").c_str());
        const ProgramResult r = run_program(QUARVE_PROGRAM, args, job.dir.path, 60);
        ASSERT_FALSE(r.timed_out);
        EXPECT_EQ(r.exit_code, 1) << r.err;
        EXPECT_EQ(unstamped_lines(job.log()), std::vector<std::string>{path + c.message});
        EXPECT_NE(r.err.find("quarve: " + path + c.message + "\n"), std::string::npos) << r.err;
        EXPECT_FALSE(job.exists("result.dmf"));
      }
    }
  }
}

// Under RUN TYPE MEMORY a call of an O number the program does not hold, and a fifth
// nesting level, are passed over as the controller passes them: the program runs on to
// its end, clean, and its result is saved.
TEST(BatchEndToEnd, ACallThatCannotBeMadeIsPassedOver) {
  SlotJob job;
  job.dir.write("m.ctl", std::string(kCtl) + "RUN TYPE= MEMORY\n");
  // The slot is cut after the call.
  const std::string slot_after = "G00 X0. Y10. Z1.\nG01 Z-3. F300\nX40. F600\nG00 Z5.\nM30\n";
  job.dir.write("missing.nc",
                "%\nO0001\nT1 M06\nS3000 M03\nG00 X0. Y10. Z5.\nM98 P77\n" + slot_after +
                    "O78\nM99\n%\n");
  std::string nested = "%\nO0001\nT1 M06\nS3000 M03\nG00 X0. Y10. Z5.\nM98 P1\n" + slot_after;
  for (int o = 1; o <= 5; ++o)
    nested += "O" + std::to_string(o) + "\nM98 P" + std::to_string(o + 1) + "\nM99\n";
  job.dir.write("nested.nc", nested + "%\n");
  for (const char* nc : {"missing.nc", "nested.nc"}) {
    SCOPED_TRACE(nc);
    std::remove(job.dir.file("log/quarve.log").c_str());
    std::remove(job.dir.file("result.dmf").c_str());
    const ProgramResult r = run_program(
        QUARVE_PROGRAM, {"-I", "t.ini", "-C", "m.ctl", nc, "-X6", "-O", "result.dmf"},
        job.dir.path, 60);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(unstamped_lines(job.log()), std::vector<std::string>{job.where() + nc});
    DmfContents d;
    ASSERT_TRUE(read_dmf_file(job.dir.file("result.dmf"), d));
    expect_slot(d);
  }
}

// The height of a saved work at (x, y), the nearest node.
float height_at(const DmfContents& d, double x, double y) {
  const int col = int(std::lround((x - d.origin[0]) / d.pitch_repeat));
  const int row = int(std::lround((y - d.origin[1]) / d.pitch_repeat));
  return d.heights[size_t(row) * size_t(d.nx) + size_t(col)];
}

// A wait M code half way along the slot, in a run without a display: the run parks on its
// wait file and resumes once another program deletes it, cutting the slot to its end; a
// file nobody deletes stops the run after [Sync] SYNC TIMEOUT, named on stderr (exit 1).
// A logged run passes the code without a wait file.
TEST(BatchEndToEnd, AWaitMCodeWaitsForItsFileToGo) {
  SlotJob job;
  job.dir.write("w.ctl", std::string(kCtl) + "WAIT M-CODE= 100,mwait\n");
  job.dir.write("to.ini", std::string(kIni) + "[Sync]\nSYNC TIMEOUT=1\n");
  job.dir.write("wait.nc",
                "%\nO0006\nG90 G54 G17\nT1 M06\nS3000 M03\nG00 X0. Y10. Z5.\nG01 Z-3. F300\n"
                "X20. F600\nM100\nX40.\nG00 Z5.\nM30\n%\n");
  const std::string wait_file = job.dir.file("mwait");
  struct WaitCase {
    const char* ini;
    const char* run;
    bool deleted;  // the test deletes the wait file once it is there
    int exit_code;
  } cases[] = {
      {"t.ini", "-X2", true, 0},   {"t.ini", "-X3f", true, 0}, {"t.ini", "-X4", true, 0},
      {"to.ini", "-X2", false, 1}, {"to.ini", "-X6", false, 0},
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(std::string(c.ini) + " " + c.run);
    std::remove(wait_file.c_str());
    std::remove(job.dir.file("result.dmf").c_str());
    std::remove(job.dir.file("log/quarve.log").c_str());
    StartedProgram p;
    ASSERT_TRUE(start_program(p, QUARVE_PROGRAM,
                              {"-I", c.ini, "-C", "w.ctl", "wait.nc", c.run, "-O", "result.dmf"},
                              job.dir.path));
    if (c.deleted) {
      bool seen = false;
      for (int i = 0; i < 1200 && !seen; ++i) {
        seen = fs::exists(wait_file);
        if (!seen) usleep(25000);
      }
      ASSERT_TRUE(seen);
      usleep(300000);  // the run is parked on the file meanwhile
      std::remove(wait_file.c_str());
    }
    const ProgramResult r = wait_program(p, 60);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_EQ(r.err.find("abandoned"), std::string::npos) << r.err;
    DmfContents d;
    ASSERT_TRUE(read_dmf_file(job.dir.file("result.dmf"), d));
    EXPECT_FLOAT_EQ(height_at(d, 10.0, 10.0), -3.0f);  // cut before the wait
    if (c.exit_code == 0) {
      expect_slot(d);
      EXPECT_FALSE(fs::exists(wait_file));
    } else {
      // Stopped at the wait: the second half of the slot is not cut.
      EXPECT_FLOAT_EQ(height_at(d, 32.0, 10.0), 0.0f);
      EXPECT_TRUE(fs::exists(wait_file));
      EXPECT_NE(r.err.find("quarve: " + job.where() +
                           "wait.nc - M100 の待ちファイル \"mwait\" が削除されませんでした（1 "
                           "秒、[Sync] SYNC TIMEOUT）。実行を中止します。\n"),
                std::string::npos)
          << r.err;
    }
  }
}

// The files a run writes beside its result, each in the way of the run once: a report or
// limit file the user may not write or that is a pipe (at its name or behind a link), the
// required-length file two folder levels down or behind a link to a pipe. The run still runs and its result is saved; the request is not
// carried out (exit 1, or 255 after the alarm of an abandoned pause) and the log names the
// file, on the run's line of a logged run, on a line of its own otherwise. With nothing in
// the way, the same runs write the file and end with 0.
TEST(BatchEndToEnd, RunFilesThatCannotBeWritten) {
  namespace fs = std::filesystem;
  struct FileCase {
    const char* ini;
    const char* nc;
    const char* mode;
    const char* in_the_way;  // made a file the user may not write; "" none
    const NodeTarget* node;  // in_the_way made this node instead; null none
    int exit_code;
    const char* logged;  // after the NC path on the log line; "" the line holds only that
    const char* written;  // a file the run writes when nothing is in the way; "" none
  };
  static const NodeTarget pipe{false, false}, linked_pipe{false, true};
  const FileCase cases[] = {
      {"pause.ini", "rapid2.nc", "-X6", "", nullptr, 0, "", "interference.txt"},
      {"pause.ini", "rapid2.nc", "-X6", "interference.txt", nullptr, 1,
       " - 書き込み保護されています (interference.txt): Permission denied", ""},
      {"pause.ini", "rapid2.nc", "-X6f", "interference.txt", nullptr, 1,
       " - 書き込み保護されています (interference.txt): Permission denied", ""},
      {"pause.ini", "rapid2.nc", "-X4", "interference.txt", nullptr, 255,
       " - 書き込み保護されています (interference.txt): Permission denied", ""},
      {"pause.ini", "rapid2.nc", "-X6", "interference2.txt", nullptr, 1,
       " - 書き込み保護されています (interference2.txt): Permission denied", ""},
      {"pause.ini", "rapid2.nc", "-X6", "interference.txt", &pipe, 1,
       " - 書き込み保護されています (interference.txt): not a regular file", ""},
      {"pause.ini", "rapid2.nc", "-X6", "interference.txt", &linked_pipe, 1,
       " - 書き込み保護されています (interference.txt): not a regular file", ""},
      // No detailed report is asked for by a pipe of its name: the plain one is written.
      {"pause.ini", "rapid2.nc", "-X6", "interference2.txt", &linked_pipe, 0, "",
       "interference.txt"},
      {"limit.ini", "slot.nc", "-X6", "", nullptr, 0, "", "limitp.txt"},
      {"limit.ini", "slot.nc", "-X6", "limitp.txt", nullptr, 1,
       " - 書き込み保護されています (limitp.txt): Permission denied", ""},
      {"limit.ini", "slot.nc", "-X6", "limitp.txt", &pipe, 1,
       " - 書き込み保護されています (limitp.txt): not a regular file", ""},
      {"limit.ini", "slot.nc", "-X6", "limitp.txt", &linked_pipe, 1,
       " - 書き込み保護されています (limitp.txt): not a regular file", ""},
      {"length.ini", "slot.nc", "-X6", "", nullptr, 0, "", "len/突出し長.txt"},
      {"deeplength.ini", "slot.nc", "-X6", "", nullptr, 1,
       " - 書き込み保護されています (a/b/突出し長.txt)"
       ": No such file or directory", ""},
      {"deeplength.ini", "slot.nc", "-X4", "", nullptr, 1,
       " - 書き込み保護されています (a/b/突出し長.txt)"
       ": No such file or directory", ""},
      {"pipelength.ini", "slot.nc", "-X6", "", nullptr, 1,
       " - 書き込み保護されています (pipe/突出し長.txt)"
       ": not a regular file", ""},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(std::string(c.ini) + " " + c.nc + " " + c.mode + " " + c.in_the_way +
                 (c.node ? " as " + node_target_name(*c.node) : ""));
    SlotJob job;
    // The job's INI with a required-length folder and further [Define] lines.
    const std::string log_key = "Target_LOGdir=log\n";
    auto variant = [&](const char* length_folder, const std::string& define) {
      std::string ini = job.ini;
      ini.replace(ini.find(log_key), log_key.size(),
                  log_key + "Target_LENGTHdir=" + length_folder + "\n");
      return ini + define;
    };
    job.dir.write("pause.ini", variant("", "INTERFERENCE=STOP\n"));
    std::string limit = variant("", "");
    limit.replace(limit.find("TOOL_TABLE=t.ttl"), 16, "TOOL_TABLE=l.ttl");
    job.dir.write("limit.ini", limit);
    // Far beyond its removal limit: a record for every sub-step of the slot.
    job.dir.write("l.ttl", "I 1\nMAGAZINE 1 FLAT 10,30 \"FLAT D10\"\n  LENGTH 60 LIMITP 1\n");
    // Two rapid moves into material, one interference record each.
    job.dir.write("rapid2.nc",
                  "%\nO0006\nG90 G54 G17\nT1 M06\nS3000 M03\nG00 X0. Y10. Z5.\nG01 Z-3. F300\n"
                  "X40. F600\nG00 Y20.\nG00 X20.\nG00 Z5.\nM30\n%\n");
    job.dir.write("length.ini", variant("len", "ARBOR CHECK=OUTPUT\n"));
    job.dir.write("deeplength.ini", variant("a/b", "ARBOR CHECK=OUTPUT\n"));
    job.dir.write("pipelength.ini", variant("pipe", "ARBOR CHECK=OUTPUT\n"));
    fs::create_directory(job.dir.file("pipe"));
    prepare_node_target(job.dir, "pipe/突出し長.txt", NodeTarget{false, true});
    if (c.node) {
      prepare_node_target(job.dir, c.in_the_way, *c.node);
    } else if (*c.in_the_way) {
      job.dir.write(c.in_the_way, "old");
      fs::permissions(job.dir.file(c.in_the_way), fs::perms::owner_read);
    }
    const ProgramResult r = run_program(
        QUARVE_PROGRAM, {"-I", c.ini, c.nc, c.mode, "-O", "result.dmf"}, job.dir.path, 60);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_EQ(unstamped_lines(job.log()),
              std::vector<std::string>{job.where() + c.nc + c.logged});
    DmfContents d;
    EXPECT_TRUE(read_dmf_file(job.dir.file("result.dmf"), d));
    if (c.node) {
      EXPECT_TRUE(check_node_target(job.dir, c.in_the_way, *c.node));
    } else if (*c.in_the_way) {
      EXPECT_EQ(job.dir.read(c.in_the_way), "old");
    }
    if (*c.written) {
      EXPECT_TRUE(job.exists(c.written));
    }
    EXPECT_FALSE(job.exists("a"));
    EXPECT_TRUE(check_node_target(job.dir, "pipe/突出し長.txt", NodeTarget{false, true}));
  }
}

// A save onto a device or a pipe, at the name or behind a link: not carried out (exit 1),
// logged and said on stderr with the cause, the node left as it was; the run before it and
// its report are done.
TEST(BatchEndToEnd, ASaveOntoADeviceOrAPipeIsRefused) {
  for (const char* out : {"out.dmf", "out.dmfz", "out.stl"})
    for (NodeTarget t : node_targets()) {
      SCOPED_TRACE(std::string(out) + " " + node_target_name(t));
      SlotJob job;
      prepare_node_target(job.dir, out, t);
      const ProgramResult r = run_program(
          QUARVE_PROGRAM, {"-I", "t.ini", "slot.nc", "-V", "-X6", "-O", out}, job.dir.path, 60);
      ASSERT_FALSE(r.timed_out);
      EXPECT_EQ(r.exit_code, 1) << r.err;
      const std::string line =
          std::string("./") + out + " - Write Error (Disk Over?): not a regular file";
      EXPECT_NE(r.err.find("quarve: " + line + "\n"), std::string::npos) << r.err;
      EXPECT_EQ(unstamped_lines(job.log()),
                (std::vector<std::string>{job.where() + "slot.nc", line}));
      EXPECT_TRUE(check_node_target(job.dir, out, t));
      EXPECT_TRUE(job.exists("verify.txt"));
    }
}

// A command line the program refuses (the arguments after "-I t.ini"), the refusal, and
// whether it is unattended work that logs it.
struct Refusal {
  std::vector<std::string> args;
  const char* refused;
  bool logged;
};

// The slot's cut work, saved by a run, for the refusals to name.
std::string slot_work() {
  SlotJob job;
  const ProgramResult r = run_program(
      QUARVE_PROGRAM, {"-I", "t.ini", "slot.nc", "-X6", "-O", "w.dmf"}, job.dir.path, 60);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return job.dir.read("w.dmf");
}

// The program ends before anything is done: exit 1, the refusal once on stderr and, for
// unattended work, as the log's one line; nothing written but the log, the work and the INI
// untouched.
void expect_refused(const Refusal& c, const std::string& work) {
  std::string text;
  for (const std::string& a : c.args) text += a + " ";
  SCOPED_TRACE(text);
  SlotJob job;
  job.dir.write("w.dmf", work);
  std::filesystem::create_directory(job.dir.file("outdir"));
  std::vector<std::string> before = listing(job.dir.path);
  std::vector<std::string> args = {"-I", "t.ini"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  ProgramResult r = run_program(QUARVE_PROGRAM, args, job.dir.path, 60);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 1) << r.err;
  const std::string line = std::string(c.refused) + "; nothing on the command line is carried out.\n";
  // Said once on stderr, whether logged or not.
  EXPECT_EQ(r.err, "quarve: " + line);
  // Nothing written but the log.
  if (c.logged) before.insert(before.end(), {"log", "log/quarve.log"});
  std::sort(before.begin(), before.end());
  EXPECT_EQ(listing(job.dir.path), before);
  EXPECT_EQ(job.dir.read("w.dmf"), work);
  EXPECT_EQ(job.dir.read("t.ini"), job.ini);
  if (c.logged) {
    const std::string log = job.log();
    EXPECT_TRUE(stamped(log)) << log;
    EXPECT_EQ(log.substr(std::min(log.size(), kStampBytes)), line);
  } else {
    EXPECT_FALSE(job.exists("log/quarve.log"));
  }
}

// A value outside its range (or an offset that would edit nothing) ends the program before
// anything is done: exit 1, the option and its range on stderr and, for unattended work, in
// the log; no output, the INI untouched.
TEST(BatchEndToEnd, ValueOutsideItsRangeIsRefused) {
  const std::string work = slot_work();
  const Refusal cases[] = {
      {{"w.dmf", "-XON-1e30", "-O", "out.dmf"},
       "-XON-1e30: the offset value must lie from -99999.999 to 99999.999", true},
      // An offset without its value, or with one that is 0 as the float it is kept in,
      // would edit nothing.
      {{"w.dmf", "-XOZ", "-O", "out.dmf"}, "-XOZ: the offset value is missing", true},
      {{"-XOZ", "-D", "w.dmf", "-O", "out.dmf"}, "-XOZ: the offset value is missing", true},
      {{"w.dmf", "-XOZ0", "-O", "out.dmf"}, "-XOZ0: an offset value of 0 edits nothing", true},
      {{"w.dmf", "-XOH31e-50", "-O", "out.dmf"},
       "-XOH31e-50: an offset value of 0 edits nothing", true},
      {{"w.dmf", "-XMS(0,0,1e300)", "-O", "out.dmf"},
       "-XMS(0,0,1e300): the shift must lie from -99999.999 to 99999.999", true},
      {{"-DX(1e300,0,30)", "w.dmf", "-O", "out.dmf"},
       "-DX(1e300,0,30): the swing centre must lie from -99999.999 to 99999.999", true},
      {{"w.dmf", "-XD0.1n,1e300", "-K", "w.dmf", "-O", "out.dmf"},
       "-XD0.1n,1e300: the emphasis range must lie from -99999.999 to 99999.999", true},
      {{"w.dmf", "-XD0.1h9", "-K", "w.dmf", "-O", "out.dmf"},
       "-XD0.1h9: the pen must lie from 1 to 7", true},
      {{"slot.nc", "-S(0,0,-1e300)", "-X6", "-O", "out.dmf"},
       "-S(0,0,-1e300): the control point must lie from -99999.999 to 99999.999", true},
      {{"slot.nc", "-P(0.5,1e-300)", "-X6", "-O", "out.dmf"},
       "-P(0.5,1e-300): the move pitch must be 0 or lie from 0.0001 to 1000", true},
      {{"-D(100,80,1e300,0,0,-1e300)", "slot.nc", "-X6", "-O", "out.dmf"},
       "-D(100,80,1e300,0,0,-1e300): a corner of the work box must lie from -99999.999 to "
       "99999.999",
       true},
      {{"slot.nc", "-(0,0,100000,100000)", "-X6", "-O", "out.dmf"},
       "-(0,0,100000,100000): the window's size must lie from -32768 to 16384", true},
      {{"slot.nc", "-F1000000", "-X6", "-O", "out.dmf"},
       "-F1000000: the font height must lie from 0 to 200", true},
      {{"slot.nc", "-G1e20", "-X6", "-O", "out.dmf"},
       "-G1e20: the processor must lie from -2147483648 to 2147483647", true},
      {{"-T", "t.ttl,1e20", "slot.nc", "-X6", "-O", "out.dmf"},
       "-T t.ttl,1e20: the tool number must lie from -2147483648 to 2147483647", true},
      // A run that ends the program is logged outside batch mode too; an interactive one is
      // not.
      {{"slot.nc", "-S(1e300,0,0)", "-X5"},
       "-S(1e300,0,0): the control point must lie from -99999.999 to 99999.999", true},
      {{"slot.nc", "-S(1e300,0,0)", "-X4", "-O", "out.dmf"},
       "-S(1e300,0,0): the control point must lie from -99999.999 to 99999.999", false},
      // Text where a number belongs is refused as no number, the text named; a value left
      // out or missing is refused too.
      {{"slot.nc", "-S(0,0,abc)", "-X6", "-O", "out.dmf"},
       "-S(0,0,abc): the control point \"abc\" is not a number", true},
      {{"slot.nc", "-S(nan,0,0)", "-X6", "-O", "out.dmf"},
       "-S(nan,0,0): the control point \"nan\" is not a number", true},
      {{"slot.nc", "-S(0,0,inf)", "-X6", "-O", "out.dmf"},
       "-S(0,0,inf): the control point \"inf\" is not a number", true},
      {{"slot.nc", "-P(inf,1)", "-X6", "-O", "out.dmf"},
       "-P(inf,1): the work pitch \"inf\" is not a number", true},
      {{"slot.nc", "-P(abc,1)", "-X6", "-O", "out.dmf"},
       "-P(abc,1): the work pitch \"abc\" is not a number", true},
      {{"w.dmf", "-XD0.1h", "-F", "big", "-K", "w.dmf", "-O", "out.dmf"},
       "-F big: the font height \"big\" is not a number", true},
      {{"slot.nc", "-S(,,)", "-X6", "-O", "out.dmf"},
       "-S(,,): the control point must be written (x,y,z), value 1 is missing", true},
      {{"slot.nc", "-X6", "-O", "out.dmf", "-F"}, "-F: the font height is missing", true},
      // An output name with no file of its own: nothing is written, no "outdir.DMF", no
      // "outdir/.DMF", "..DMF" or ".DMF".
      {{"w.dmf", "-O", "outdir"}, "-O outdir: the output file name names a folder", true},
      {{"w.dmf", "-O", "outdir/"}, "-O outdir/: the output file name has no file name", true},
      {{"w.dmf", "-O", "."}, "-O .: the output file name has no file name", true},
      {{"w.dmf", "-O", ""}, "-O \"\": the output file name is empty", true},
      {{"slot.nc", "-X6", "-O", "", "-V"}, "-O \"\": the output file name is empty", true},
      // An offset edit without its kind would save the work unedited.
      {{"w.dmf", "-XO", "-O", "out.dmf"},
       "-XO: the offset kind must be Z, Z2, N, N2, N3, H, H2 or H3", true},
      {{"w.dmf", "-XO(0)", "-O", "out.dmf"},
       "-XO(0): the offset kind must be Z, Z2, N, N2, N3, H, H2 or H3", true},
      {{"w.dmf", "-XOQ5", "-O", "out.dmf"},
       "-XOQ5: the offset kind must be Z, Z2, N, N2, N3, H, H2 or H3", true},
      {{"w.dmf", "-XR7", "-O", "out.dmf"}, "-XR7: the rotation must be 1, 2, 3, 4 or 5", true},
  };
  for (const Refusal& c : cases) expect_refused(c, work);
}

// A request that would be dropped, or that cannot be carried out with the others, ends the
// program before anything is done, as a value outside its range does: an edit without its
// output, a save after a selection only, a run without NC data, a file name that is another
// option, a basic model that is not there, a list of the wrong length, an output kind no
// save writes.
TEST(BatchEndToEnd, RequestsThatWouldBeDroppedAreRefused) {
  const std::string work = slot_work();
  const Refusal cases[] = {
      {{"-D", "w.dmf", "-XOZ1"}, "-XOZ1: a work edit needs an output file (-O)", true},
      {{"-D", "w.dmf", "-XR1"}, "-XR1: a work edit needs an output file (-O)", true},
      {{"-D", "w.dmf", "-XPP"}, "-XPP: a work edit needs an output file (-O)", true},
      {{"-D", "w.dmf", "-XD0.1h", "-K", "w.dmf"}, "-XD0.1h: a work edit needs an output file (-O)",
       true},
      {{"-D", "w.dmf", "-XR1", "-XPP", "-O", "out.dmf"},
       "-XPP: only one work edit can be carried out (-XR1 is asked for too)", true},
      {{"w.dmf", "slot.nc", "-X4", "-XR2", "-O", "out.dmf"},
       "-X4: no run is carried out with a work edit (-XR2)", true},
      {{"slot.nc", "-X0", "-O", "out.dmf"}, "-O out.dmf: -X0 runs nothing, so nothing is saved",
       false},
      {{"slot.nc", "-X1", "-O", "out.dmf"}, "-O out.dmf: -X1 runs nothing, so nothing is saved",
       false},
      {{"-D", "w.dmf", "slot.nc", "-O", "out.dmf"},
       "-O out.dmf: without a run the save takes a work file or NC data, not both", false},
      {{"-D", "w.dmf", "-X6", "-O", "out.dmf"}, "-X6: a run needs NC data", true},
      {{"-D", "w.dmf", "-X0", "-O", "out.dmf"}, "-X0: there are no NC data to select", true},
      {{"-D", "w.dmf", "-XAH", "-O", "out.dmf"}, "-XAH: the merge file name is missing before -O",
       true},
      {{"-O", "-X6", "slot.nc"}, "-O: the output file name is missing before -X6", true},
      {{"-K", "nope.dmf", "slot.nc", "-X6", "-O", "out.dmf"},
       "-K nope.dmf: the basic model is not there", true},
      {{"slot.nc", "-K", "nope", "-X4"}, "-K nope: the basic model is not there", false},
      {{"-S(0,0)", "slot.nc", "-X6"}, "-S(0,0): the control point must be written (x,y,z)", true},
      {{"-S()", "slot.nc", "-X6"}, "-S(): the control point must be written (x,y,z)", true},
      {{"-S(0,0,0", "slot.nc", "-X6"}, "-S(0,0,0: the control point must be written (x,y,z)",
       true},
      {{"w.dmf", "-O", "o.xyz"},
       "-O o.xyz: the output must end with .DMF, .DMFZ, .STL, .STL,b, .STL,b2, .WRL, .WRL,z or a "
       "saver plug-in's extension, or have no extension (.DMF is added)",
       true},
      {{"w.dmf", "-O", "o.wrl,q"},
       "-O o.wrl,q: the output must end with .DMF, .DMFZ, .STL, .STL,b, .STL,b2, .WRL, .WRL,z or "
       "a saver plug-in's extension, or have no extension (.DMF is added)",
       true},
  };
  for (const Refusal& c : cases) expect_refused(c, work);
}

// A work file and an output without a run or NC data converts the work: loaded, saved,
// exit 0, whether the work is named bare or with -D.
TEST(BatchEndToEnd, AWorkAndAnOutputAloneConvertTheWork) {
  const std::string work = slot_work();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-I", "t.ini", "-D", "w.dmf", "-O", "o.dmf"},
        std::vector<std::string>{"-I", "t.ini", "w.dmf", "-O", "o"}}) {
    SCOPED_TRACE(args[3]);
    SlotJob job;
    job.dir.write("w.dmf", work);
    const ProgramResult r = run_program(QUARVE_PROGRAM, args, job.dir.path, 60);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    DmfContents d;
    std::string why;
    ASSERT_TRUE(read_dmf_file(job.dir.file(args.back() == "o" ? "o.DMF" : "o.dmf"), d, &why))
        << why;
    expect_slot(d);
  }
}

// Unattended work on NC data with a definition file that is not there (also the case when
// the program runs from another folder than its job's), a tool table without tools, or a
// tool the program calls that no table defines: the request is not carried out (exit 1), a
// log line names the file or the tool (with the NC line of the call), stderr says the same;
// the run itself runs as in interactive work, where nothing changes (-X4: exit 0, the same
// saved work).
TEST(BatchEndToEnd, MissingDefinitionsAreRequestsNotCarriedOut) {
  struct Case {
    std::vector<std::string> args;  // before the run mode
    const char* folder;             // the folder the program starts in, below the job
    std::vector<std::string> logged;  // the ends of the log's lines, in order
  };
  const std::string t01 = "(4) - T01 is called, but the tool table does not define it";
  const Case cases[] = {
      {{"-I", "t.ini", "-T", "gone.ttl", "slot.nc"}, "",
       {"/gone.ttl - 工具設定ファイルが見つかりません。", "/slot.nc", "/slot.nc" + t01}},
      {{"-I", "t.ini", "-C", "gone.ctl", "slot.nc"}, "",
       {"/gone.ctl - コントローラー定義ファイルが見つかりません。", "/slot.nc"}},
      {{"-I", "t.ini", "-M", "gone.mtl", "slot.nc"}, "",
       {"/gone.mtl - 機械定義ファイルが見つかりません。", "/slot.nc"}},
      {{"-I", "t.ini", "-T", "empty.ttl", "slot.nc"}, "",
       {"/empty.ttl - 工具設定ファイルに工具が定義されていません。", "/slot.nc", "/slot.nc" + t01}},
      {{"-I", "t.ini", "t2.nc"}, "",
       {"/t2.nc", "/t2.nc(4) - T02 is called, but the tool table does not define it"}},
      // The INI's folders "." are the start folder: none of the three is found there.
      {{"-I", "../t.ini", "../slot.nc"}, "away/",
       {"/t.ttl - 工具設定ファイルが見つかりません。", "/t.ctl - コントローラー定義ファイルが見つかりません。",
        "/t.mtl - 機械定義ファイルが見つかりません。", "/slot.nc", "/slot.nc" + t01}},
  };
  auto ends_with = [](const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
  };
  for (const Case& c : cases) {
    std::string text;
    for (const std::string& a : c.args) text += a + " ";
    SCOPED_TRACE(text + "in " + c.folder);
    std::string saved[2];
    int n = 0;
    for (const char* mode : {"-X6", "-X4"}) {
      SlotJob job;
      job.dir.write("empty.ttl", "# no tools\n");
      job.dir.write("t2.nc", "%\nO0007\nG90 G54 G17\nT2 M06\nS3000 M03\nG00 X0. Y10. Z5.\n"
                             "G01 Z-3. F300\nX40. F600\nG00 Z5.\nM30\n%\n");
      std::filesystem::create_directory(job.dir.file("away"));
      std::vector<std::string> args = c.args;
      args.insert(args.end(), {mode, "-O", "r.dmf"});
      const std::string start = job.dir.file(c.folder);
      const ProgramResult r = run_program(QUARVE_PROGRAM, args, start, 60);
      ASSERT_FALSE(r.timed_out);
      saved[n++] = job.dir.read(std::string(c.folder) + "r.dmf");
      // Each thing said is one line of its own, its path inside it: the box of a missing
      // file (without a log) as the log's line.
      for (size_t at = 0; at < r.err.size(); at = r.err.find('\n', at) + 1) {
        EXPECT_EQ(r.err.compare(at, 8, "quarve: "), 0) << r.err;
        if (r.err.find('\n', at) == std::string::npos) break;
      }
      if (std::string(mode) == "-X4") {
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_FALSE(std::filesystem::exists(start + "log/quarve.log"));
        continue;
      }
      EXPECT_EQ(r.exit_code, 1) << r.err;
      const std::vector<std::string> lines =
          unstamped_lines(job.dir.read(std::string(c.folder) + "log/quarve.log"));
      ASSERT_EQ(lines.size(), c.logged.size());
      for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_TRUE(ends_with(lines[i], c.logged[i])) << lines[i];
        // Every line but the clean run's own is said on stderr as well.
        if (lines[i].find(" - ") != std::string::npos) {
          EXPECT_NE(r.err.find("quarve: " + lines[i] + "\n"), std::string::npos) << r.err;
        }
      }
      // And only there: no box line says a logged missing file once more.
      size_t missing_said = 0;
      for (size_t at = r.err.find("見つかりません"); at != std::string::npos;
           at = r.err.find("見つかりません", at + 1))
        ++missing_said;
      size_t missing_logged = 0;
      for (const std::string& line : lines)
        missing_logged += line.find("見つかりません") != std::string::npos;
      EXPECT_EQ(missing_said, missing_logged) << r.err;
    }
    EXPECT_FALSE(saved[0].empty());
    EXPECT_TRUE(saved[0] == saved[1]) << "the run was not the interactive one";
  }
  // A work file converted without NC data needs no definition file: nothing changes.
  SlotJob job;
  job.dir.write("w.stl", "solid w\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 10 0 0\n"
                         "vertex 0 10 0\nendloop\nendfacet\nendsolid w\n");
  const ProgramResult r = run_program(
      QUARVE_PROGRAM, {"-I", "t.ini", "-T", "gone.ttl", "w.stl", "-O", "w.dmf"}, job.dir.path, 60);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(job.exists("w.dmf"));
  EXPECT_FALSE(job.exists("log/quarve.log"));
}

// Where the INI file and the definition files are looked for: the INI in the start folder,
// else beside the program; a definition file named without a folder in its [Table] folder
// (relative to the start folder), else in the start folder, else beside the program. One
// found nowhere is reported with the path beside the program.
TEST(BatchEndToEnd, DefinitionFilesAreFoundInTheirFolderTheStartFolderOrBesideTheProgram) {
  namespace fs = std::filesystem;
  struct Case {
    const char* ini_in;    // "job" (the start folder) or "bin" (the program's folder)
    const char* folder;    // the three [Table] folders
    const char* defs_in;   // where the three files are, below the root; "" nowhere
  };
  const Case cases[] = {
      {"job", ".", "job"},      {"bin", ".", "bin"},      {"job", "defs", "job/defs"},
      {"job", "defs", "job"},   {"job", "defs", "bin"},   {"job", ".", ""},
  };
  TempDir root;
  fs::create_directory(root.file("bin"));
  std::error_code linked;
  fs::create_hard_link(QUARVE_PROGRAM, root.file("bin/quarve"), linked);
  if (linked) fs::copy_file(QUARVE_PROGRAM, root.file("bin/quarve"));
  const std::string bin = fs::canonical(root.file("bin")).string() + "/";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("INI in ") + c.ini_in + ", [Table] " + c.folder + ", files in " +
                 (*c.defs_in ? c.defs_in : "none"));
    SlotJob job;
    std::string ini = job.ini;
    for (const std::string key : {"Target_TTLdir=", "Target_CTLdir=", "Target_MTLdir="})
      ini.replace(ini.find(key + "."), key.size() + 1, key + c.folder);
    fs::create_directory(job.dir.file("defs"));
    for (const std::string name : {"t.ini", "t.ttl", "t.ctl", "t.mtl"}) {
      const std::string bytes = name == "t.ini" ? ini : job.dir.read(name);
      fs::remove(job.dir.file(name));
      fs::remove(root.file("bin/" + name));
      const std::string in = name == "t.ini" ? c.ini_in : c.defs_in;
      if (in == "bin") root.write("bin/" + name, bytes);
      else if (in == "job") job.dir.write(name, bytes);
      else if (in == "job/defs") job.dir.write("defs/" + name, bytes);
    }
    const ProgramResult r = run_program(root.file("bin/quarve"),
                                        {"-I", "t.ini", "slot.nc", "-X6", "-O", "r.dmf"},
                                        job.dir.path, 60);
    ASSERT_FALSE(r.timed_out);
    if (*c.defs_in) {
      EXPECT_EQ(r.exit_code, 0) << r.err;
      continue;
    }
    EXPECT_EQ(r.exit_code, 1) << r.err;
    const std::vector<std::string> lines = unstamped_lines(job.log());
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], bin + "t.ttl - 工具設定ファイルが見つかりません。");
    EXPECT_EQ(lines[1], bin + "t.ctl - コントローラー定義ファイルが見つかりません。");
    EXPECT_EQ(lines[2], bin + "t.mtl - 機械定義ファイルが見つかりません。");
  }
}

// Every failure that makes the exit status 1 or 255 says why on stderr, in the words of its
// log line ("quarve: " and the line without its stamp, the NC line where it has one); with
// the log below a plain file, where it cannot be written, stderr still says the same.
TEST(BatchEndToEnd, EveryFailureIsSaidOnStderr) {
  struct Case {
    const char* ini;
    std::vector<std::string> args;
    int exit_code;
    // The stderr lines after "quarve: "; "@" stands for the job's folder.
    std::vector<std::string> said;
  };
  const Case cases[] = {
      {"t.ini", {"rapid.nc", "-X6", "-O", "r.dmf"}, 255, {"@rapid.nc(9) - 工具が破損しました(G00干渉)"}},
      {"t.ini", {"-C", "s.ctl", "m00.nc", "-X6", "-O", "r.dmf"}, 255,
       {"@m00.nc(9) - the run was left stopped at M00 and abandoned"}},
      // Not logged: stderr alone, in the same words.
      {"t.ini", {"-C", "s.ctl", "m00.nc", "-X4", "-O", "r.dmf"}, 255,
       {"@m00.nc(9) - the run was left stopped at M00 and abandoned"}},
      // Each stop that parks a run, with the line it parked at.
      {"t.ini", {"-C", "m01.ctl", "m01.nc", "-X6", "-O", "r.dmf"}, 255,
       {"@m01.nc(9) - the run was left stopped at M01 and abandoned"}},
      {"t.ini", {"-C", "m01.ctl", "m00.nc", "-X6", "-O", "r.dmf"}, 255,
       {"@m00.nc(9) - the run was left stopped at M00 and abandoned"}},
      {"t.ini", {"-C", "single.ctl", "slot.nc", "-X6", "-O", "r.dmf"}, 255,
       {"@slot.nc(1) - the run was left stopped by single block and abandoned"}},
      {"t.ini", {"-C", "list.ctl", "m00.nc", "-X6", "-O", "r.dmf"}, 255,
       {"@m00.nc(8) - the run was left stopped at a block of the controller's stop list and "
        "abandoned"}},
      {"pause.ini", {"rapid.nc", "-X4", "-O", "r.dmf"}, 255,
       {"@rapid.nc(10) - the run was left paused (a pausing check, a watch point or a "
        "synchronisation pause) and abandoned"}},
      {"t.ini", {"gone.nc", "-X6", "-O", "r.dmf"}, 1, {"gone.nc - NCデータが存在しません"}},
      {"t.ini", {"noeor.nc", "-X6", "-O", "r.dmf"}, 1, {"@noeor.nc(4) - 開始コード(%)が見つかりません!"}},
      {"t.ini", {"far.nc", "-X6", "-O", "r.dmf"}, 1, {"@far.nc - Memory over! Try again! (Work Size)"}},
      {"t.ini", {"-D", "broken.dmf", "-O", "r.dmf"}, 1, {"@broken.dmf - Broken Data? (警告)"}},
      {"t.ini", {"-D", "broken.dmf", "slot.nc", "-X6"}, 1, {"@broken.dmf - Broken Data? (警告)"}},
      {"t.ini", {"slot.nc", "-X6", "-O", "plain/r.dmf"}, 1, {"plain/r.dmf - Write Error (Disk Over?): Not a directory"}},
      {"length.ini", {"slot.nc", "-X6", "-O", "r.dmf"}, 1,
       {"@slot.nc - 書き込み保護されています (a/b/突出し長.txt): No such file or directory"}},
      {"opt.ini", {"slot.nc", "-X7", "-O", "r.dmf"}, 1,
       {"@slot.nc - 書き込み保護されています (a/b/OPTNC.NC): No such file or directory"}},
      {"deep.ini", {"slot.nc", "-V6"}, 1, {"@slot.nc - 書き込み保護されています (a/b/verify.txt): No such file or directory"}},
      {"t.ini", {"slot.nc", "-X4s2", "-O", "r.dmf"}, 1, {}},
  };
  for (const Case& c : cases) {
    std::string text;
    for (const std::string& a : c.args) text += a + " ";
    for (const bool log_writable : {true, false}) {
      SCOPED_TRACE(std::string(c.ini) + " " + text + (log_writable ? "" : "(no log)"));
      SlotJob job;
      const std::string log_key = "Target_LOGdir=log\n";
      std::string ini = job.ini;
      if (!log_writable)
        ini.replace(ini.find(log_key), log_key.size(), "Target_LOGdir=plain/log\n");
      std::string length = ini, opt = ini;
      length.replace(length.find("Target_LOGdir="), 0, "Target_LENGTHdir=a/b\n");
      job.dir.write("t.ini", ini);
      job.dir.write("length.ini", length + "ARBOR CHECK=OUTPUT\n");
      job.dir.write("opt.ini", opt + "[Optimize]\nOPT-NC=YES\nTarget_OPT-NCdir=a/b\n");
      job.dir.write("pause.ini", ini + "INTERFERENCE=STOP\n");
      job.dir.write("m01.ctl", std::string(kCtl) + "STOP OPTION= M01\n");
      job.dir.write("single.ctl", std::string(kCtl) + "STOP OPTION= SINGLE\n");
      job.dir.write("list.ctl", std::string(kCtl) + "STOP OPTION= DEFINE\nSTOP CHARACTER= X20.\n");
      std::string m01 = job.dir.read("m00.nc");
      m01.replace(m01.find("M00"), 3, "M01");
      job.dir.write("m01.nc", m01);
      if (!log_writable) {
        std::string deep = job.dir.read("deep.ini");
        deep.replace(deep.find(log_key), log_key.size(), "Target_LOGdir=plain/log\n");
        job.dir.write("deep.ini", deep);
      }
      std::vector<std::string> args = {"-I", c.ini};
      args.insert(args.end(), c.args.begin(), c.args.end());
      const ProgramResult r = run_program(QUARVE_PROGRAM, args, job.dir.path, 60);
      ASSERT_FALSE(r.timed_out);
      EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
      for (std::string line : c.said) {
        if (line[0] == '@') line = job.where() + line.substr(1);
        EXPECT_NE(r.err.find("quarve: " + line + "\n"), std::string::npos) << r.err;
      }
      if (c.said.empty()) {
        EXPECT_NE(r.err.find("quarve: the run did not start"), std::string::npos) << r.err;
      }
      if (!log_writable) {
        EXPECT_FALSE(job.exists("log")) << "a log was written";
        continue;
      }
      // Each line of the log that says more than the NC path is on stderr too.
      if (!job.exists("log/quarve.log")) continue;
      for (const std::string& line : unstamped_lines(job.log())) {
        if (line.empty() || line.find(" - ") == std::string::npos) continue;
        EXPECT_NE(r.err.find("quarve: " + line + "\n"), std::string::npos) << line << "\n" << r.err;
      }
    }
  }
}

// A log folder that cannot be written fails a logged job that is clean otherwise: stderr
// names the log and why, once, and the run still runs and saves its result. A job that
// logs nothing (-X4) does not notice.
TEST(BatchEndToEnd, ALogThatCannotBeWrittenFailsTheJob) {
  struct Case {
    const char* folder;  // Target_LOGdir
    const char* cause;
  };
  const Case cases[] = {
      {"plain/log", "Not a directory"},
      {"/proc/nope/", "No such file or directory"},
  };
  const std::string log_key = "Target_LOGdir=log\n";
  for (const Case& c : cases) {
    for (const char* mode : {"-X6", "-X4"}) {
      SCOPED_TRACE(std::string(c.folder) + " " + mode);
      SlotJob job;
      std::string ini = job.ini;
      ini.replace(ini.find(log_key), log_key.size(),
                  "Target_LOGdir=" + std::string(c.folder) + "\n");
      job.dir.write("t.ini", ini);
      const ProgramResult r = run_program(
          QUARVE_PROGRAM, {"-I", "t.ini", "slot.nc", mode, "-O", "r.dmf"}, job.dir.path, 60);
      ASSERT_FALSE(r.timed_out);
      const std::string said = std::string("quarve: ") + c.folder +
                               (c.folder[std::strlen(c.folder) - 1] == '/' ? "" : "/") +
                               "quarve.log - the log file cannot be written: " + c.cause + "\n";
      const bool logged = std::string(mode) == "-X6";
      EXPECT_EQ(r.exit_code, logged ? 1 : 0) << r.err;
      const size_t at = r.err.find(said);
      EXPECT_EQ(at != std::string::npos, logged) << r.err;
      if (at != std::string::npos) {
        EXPECT_EQ(r.err.find(said, at + 1), std::string::npos) << "said twice:\n" << r.err;
      }
      DmfContents d;
      ASSERT_TRUE(read_dmf_file(job.dir.file("r.dmf"), d));
      expect_slot(d);
    }
  }
}

// A synchronisation that unattended work asks for and cannot have (a SHARE NAME the
// shared memory refuses) is no run without it: the others would wait for this one in vain.
// Nothing on the command line is done, exit 1, the log's line (on stderr too) says why;
// without a synchronisation mode the same name is not looked at.
TEST(BatchEndToEnd, ASynchronisationThatCannotBeMadeEndsUnattendedWork) {
  struct Case {
    const char* sync;
    int exit_code;
  } cases[] = {
      {"SYNC MODE=SYNC\nSYNC TOTAL=2\nSYNC NO=1\nSHARE NAME=../x\n", 1},
      {"SYNC MODE=MAPFILE\nSHARE NAME=a b\n", 1},
      {"SYNC MODE=NO\nSHARE NAME=../x\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sync);
    for (const char* run : {"-X6", "-X4"}) {
      SlotJob job;
      job.dir.write("s.ini", std::string(kIni) + "[Sync]\n" + c.sync);
      const ProgramResult r = run_program(
          QUARVE_PROGRAM, {"-I", "s.ini", "slot.nc", run, "-O", "r.dmf"}, job.dir.path, 60);
      ASSERT_FALSE(r.timed_out);
      EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
      EXPECT_EQ(job.exists("r.dmf"), c.exit_code == 0);
      if (c.exit_code == 0) continue;
      const std::vector<std::string> lines = unstamped_lines(job.log());
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_NE(lines[0].find("s.ini - [Sync] SHARE NAME \""), std::string::npos) << lines[0];
      EXPECT_NE(lines[0].find("cannot be made, so nothing on the command line is carried out."),
                std::string::npos)
          << lines[0];
      EXPECT_NE(r.err.find("quarve: " + lines[0] + "\n"), std::string::npos) << r.err;
    }
  }
}

// A log whose writes fail fails a logged job that is clean otherwise, as one that cannot be
// opened does: here the log has reached the process's file size limit (EFBIG; a full disk
// gives ENOSPC the same way). stderr names the log and why, once, and still says the job's
// records; the run still runs and saves its result.
TEST(BatchEndToEnd, ALogWhoseWritesFailFailsTheJob) {
  SlotJob job;
  std::filesystem::create_directory(job.dir.file("log"));
  const size_t limit = 64 * 1024;
  job.dir.write("log/quarve.log", std::string(limit, '.'));
  struct rlimit before {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  struct rlimit lowered = before;
  lowered.rlim_cur = limit;
  // The limit and the ignored SIGXFSZ go to the program; this process writes nothing
  // meanwhile.
  void (*const old_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lowered), 0);
  const ProgramResult r = run_program(
      QUARVE_PROGRAM, {"-I", "t.ini", "-T", "gone.ttl", "slot.nc", "-X6", "-O", "r.dmf"}, job.dir.path,
      60);
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, old_handler);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 1) << r.err;
  const std::string said = "quarve: log/quarve.log - the log file cannot be written: File too large\n";
  const size_t at = r.err.find(said);
  EXPECT_NE(at, std::string::npos) << r.err;
  if (at != std::string::npos) {
    EXPECT_EQ(r.err.find(said, at + 1), std::string::npos) << "said twice:\n" << r.err;
  }
  EXPECT_NE(r.err.find("gone.ttl - 工具設定ファイルが見つかりません。\n"), std::string::npos) << r.err;
  EXPECT_EQ(job.dir.read("log/quarve.log"), std::string(limit, '.'));
  DmfContents d;
  ASSERT_TRUE(read_dmf_file(job.dir.file("r.dmf"), d));
}

// A work defined from a box on the command line has no file: its log line and stderr name
// it by its corners and pitch, where they would have named nothing.
TEST(BatchEndToEnd, AWorkDefinedFromABoxIsNamedByTheBox) {
  struct Case {
    std::vector<std::string> args;
    const char* said;  // after "quarve: ", also the log's line
  };
  const char* const too_big = "-D(99999,99999,0,-99999,-99999,-10)";
  const std::string memory = "work box (-99999,-99999,-10) to (99999,99999,0), pitch 0.5 - "
                             "Memory over! Try again! (Work Size)";
  const std::string edit = "work box (0,0,-5) to (10,10,0), pitch 0.5 - the work edit was not "
                           "carried out; nothing is saved";
  const Case cases[] = {
      {{too_big, "-O", "big.dmf"}, memory.c_str()},
      {{too_big, "slot.nc", "-X6", "-O", "big.dmf"}, memory.c_str()},
      {{"-D(10,10,0,0,0,-5)", "-Xqvmod", "-O", "e.dmf"}, edit.c_str()},
  };
  for (const Case& c : cases) {
    std::string text;
    for (const std::string& a : c.args) text += a + " ";
    SCOPED_TRACE(text);
    SlotJob job;
    std::vector<std::string> args = {"-I", "t.ini"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramResult r = run_program(QUARVE_PROGRAM, args, job.dir.path, 60);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find(std::string("quarve: ") + c.said + "\n"), std::string::npos) << r.err;
    EXPECT_EQ(unstamped_lines(job.log()), std::vector<std::string>{c.said});
    EXPECT_FALSE(job.exists("big.dmf") || job.exists("e.dmf"));
  }
}

// A run that fails the exit code without a message of its own (a simulator plug-in's cut
// error that has no text) is said on stderr with its end reason, logged or not.
TEST(BatchEndToEnd, ARunThatEndsWithoutAMessageIsSaid) {
  namespace fs = std::filesystem;
  TempDir dir;
  for (const auto& e : fs::directory_iterator(fs::path(QUARVE_SOURCE_DIR) / "examples"))
    fs::copy_file(e.path(), fs::path(dir.path) / e.path().filename());
  fs::copy_file(QUARVE_PROGRAM, dir.file("quarve"));
  fs::permissions(dir.file("quarve"), fs::perms::owner_all);
  fs::create_directory(dir.file("plugins"));
  fs::copy_file(std::string(QUARVE_TEST_PLUGINS) + "/sim_plain/sim_plain.so",
                dir.file("plugins/qvsim.so"));
  dir.write("script.txt", "CUT 3 -9999\n");
  setenv("QVTEST_LOG", dir.file("calls.txt").c_str(), 1);
  setenv("QVTEST_SCRIPT", dir.file("script.txt").c_str(), 1);
  for (const char* mode : {"-X6s1", "-X4s1"}) {
    SCOPED_TRACE(mode);
    const ProgramResult r = run_program(
        dir.file("quarve"), {"-I", "quarve.ini", "example.nc", mode, "-O", "r.dmf"}, dir.path, 120);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 255) << r.err;
    EXPECT_NE(r.err.find("quarve: " + fs::canonical(dir.path).string() +
                         "/example.nc(9) - the run ended on an alarm (end reason 9999)\n"),
              std::string::npos)
        << r.err;
  }
  unsetenv("QVTEST_LOG");
  unsetenv("QVTEST_SCRIPT");
}

// A start folder the user may not write (not so for root): neither the log nor a file of
// the run can be created there; stderr says which file was not written, exit 1.
TEST(BatchEndToEnd, ReadOnlyStartFolderIsSaidOnStderr) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into a read-only folder";
  namespace fs = std::filesystem;
  struct Case {
    const char* define;  // added to the job's INI file
    const char* mode;
    const char* file;
  };
  const Case cases[] = {
      {"ARBOR CHECK=OUTPUT\n", "-X6", "突出し長.txt"},
      {"[Optimize]\nOPT-NC=YES\n", "-X7", "./OPTNC.NC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    SlotJob job;
    std::string ini = job.ini;
    const std::string log_key = "Target_LOGdir=log\n";
    ini.replace(ini.find(log_key), log_key.size(), "Target_LOGdir=\n");
    job.dir.write("ro.ini", ini + c.define);
    fs::permissions(job.dir.path, fs::perms::owner_read | fs::perms::owner_exec);
    const ProgramResult r =
        run_program(QUARVE_PROGRAM, {"-I", "ro.ini", "slot.nc", c.mode}, job.dir.path, 60);
    fs::permissions(job.dir.path, fs::perms::owner_all);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    const std::string said =
        "quarve: " + job.where() + "slot.nc - 書き込み保護されています (" + c.file + ")\n";
    EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
    EXPECT_FALSE(job.exists("quarve.log"));
  }
}

// A report folder the user may not write (no such folder for root): exit 1, the log line,
// the run's result saved.
TEST(BatchEndToEnd, ReportInAReadOnlyFolder) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into a read-only folder";
  SlotJob job;
  std::string ini = job.ini;
  const std::string folder_key = "Target_VERIFYdir=.";
  ini.replace(ini.find(folder_key), folder_key.size(), "Target_VERIFYdir=locked");
  job.dir.write("locked.ini", ini);
  std::filesystem::create_directory(job.dir.file("locked"));
  std::filesystem::permissions(job.dir.file("locked"), std::filesystem::perms::owner_read |
                                                           std::filesystem::perms::owner_exec);
  ProgramResult r = run_program(
      QUARVE_PROGRAM, {"-I", "locked.ini", "slot.nc", "-VA", "-X6", "-O", "result.dmf"},
      job.dir.path, 60);
  std::filesystem::permissions(job.dir.file("locked"), std::filesystem::perms::owner_all);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_EQ(unstamped_lines(job.log()),
            (std::vector<std::string>{
                job.where() + "slot.nc",
                job.where() + "slot.nc - 書き込み保護されています (locked/verify.txt)"}));
  EXPECT_TRUE(job.exists("result.dmf"));
  EXPECT_FALSE(job.exists("locked/verify.txt"));
}

// An INI number outside its range runs the job with the key's default: the same exit and
// the same saved work as the default written out (a tiny move pitch no longer walks for
// hours, a huge margin or a tiny pitch no longer asks for a work no grid holds).
TEST(BatchEndToEnd, IniNumberOutsideItsRangeRunsWithTheDefault) {
  struct Case {
    const char* line;  // replaces its key's line of the job's INI file
    const char* same_as;
  };
  const Case cases[] = {
      {"PITCH(MOVE)=1e-300", "PITCH(MOVE)=1.0"},
      {"PITCH(WORK)=1e-300", "PITCH(WORK)=1.0"},
      {"WORK MARGIN(Z)=1e39", "WORK MARGIN(Z)=0.0"},
  };
  auto run_with = [](const std::string& line, std::string& saved) {
    SlotJob job;
    const std::string key = line.substr(0, line.find('=') + 1);
    std::string ini = job.ini;
    const size_t at = ini.find(key);
    ASSERT_NE(at, std::string::npos) << key;
    ini.replace(at, ini.find('\n', at) - at, line);
    job.dir.write("t.ini", ini);
    ProgramResult r = run_program(QUARVE_PROGRAM, {"-I", "t.ini", "slot.nc", "-X6", "-O", "w.dmf"},
                                  job.dir.path, 60);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    saved = job.dir.read("w.dmf");
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string outside, default_work;
    run_with(c.line, outside);
    run_with(c.same_as, default_work);
    EXPECT_FALSE(default_work.empty());
    EXPECT_TRUE(outside == default_work) << "the saved works differ";
  }
}

// A work file saved under another name: the same grid read back.
TEST(BatchEndToEnd, WorkFileCopy) {
  SlotJob job;
  ASSERT_EQ(run_program(QUARVE_PROGRAM, {"-I", "t.ini", "slot.nc", "-X6", "-O", "cut.dmf"},
                        job.dir.path, 60).exit_code, 0);
  ProgramResult r =
      run_program(QUARVE_PROGRAM, {"-I", "t.ini", "cut.dmf", "-O", "copy.dmf"}, job.dir.path, 60);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  DmfContents a, b;
  ASSERT_TRUE(read_dmf_file(job.dir.file("cut.dmf"), a));
  ASSERT_TRUE(read_dmf_file(job.dir.file("copy.dmf"), b));
  EXPECT_EQ(a.nx, b.nx);
  EXPECT_EQ(a.ny, b.ny);
  EXPECT_EQ(a.origin[0], b.origin[0]);
  EXPECT_EQ(a.origin[1], b.origin[1]);
  EXPECT_EQ(a.pitch_repeat, b.pitch_repeat);
  EXPECT_EQ(a.heights, b.heights);
  EXPECT_EQ(a.bottom, b.bottom);
  expect_slot(b);
  EXPECT_EQ(job.dir.read("t.ini"), job.ini);
}

}  // namespace

// The program itself with a simulator beside it: a copy of the build's program in a
// temporary folder with "plugins/qvsim.so", run unattended on the example job with the
// "s1" suffix, so that the plug-in cuts the work that is saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "records/reset.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "workfile/dmf_file.h"

namespace {

namespace fs = std::filesystem;

struct Case {
  const char* script;
  int exit_code;
  const char* log_text;  // expected in the program's log
};

TEST(SimulatorBatch, ExampleJobThroughTheSimulator) {
  const Case cases[] = {
      {"", 0, nullptr},
      {"CUT 3 -2\n", 255, "工具保持具が干渉しました"},  // reason 2, Japanese interface
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    TempDir dir;
    for (const auto& e : fs::directory_iterator(fs::path(QUARVE_SOURCE_DIR) / "examples"))
      fs::copy_file(e.path(), fs::path(dir.path) / e.path().filename());
    fs::copy_file(QUARVE_PROGRAM, dir.file("quarve"));
    fs::permissions(dir.file("quarve"), fs::perms::owner_all);
    fs::create_directory(dir.file("plugins"));
    fs::copy_file(std::string(QUARVE_TEST_PLUGINS) + "/sim_plain/sim_plain.so",
                  dir.file("plugins/qvsim.so"));
    dir.write("script.txt", c.script);
    setenv("QVTEST_LOG", dir.file("calls.txt").c_str(), 1);
    setenv("QVTEST_SCRIPT", dir.file("script.txt").c_str(), 1);
    ProgramResult r = run_program(dir.file("quarve"),
                                  {"-I", "quarve.ini", "example.nc", "-X6s1", "-O", "r.dmf"},
                                  dir.path, 120);
    unsetenv("QVTEST_LOG");
    unsetenv("QVTEST_SCRIPT");
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_TRUE(fs::exists(dir.file("r.dmf")));
    const std::string calls = dir.read("calls.txt");
    for (const char* entry : {"QVSIMINIT", "QVSIMMENUITEM", "QVSIMGETWORK", "QVSIMCUTWORK",
                              "QVSIMEND", "QVSIMFREE"})
      EXPECT_NE(calls.find(std::string("qvsim ") + entry), std::string::npos) << entry;
    if (c.log_text) {
      EXPECT_NE(dir.read("quarve.log").find(c.log_text), std::string::npos)
          << dir.read("quarve.log");
    }
  }
}

// A cut error of the plug-in ends the run on an alarm also where the run would leave the
// window open (no display: 255), whether or not its reason has a message; a 0 from CUTWORK
// ends the run without one. A plug-in that declines in its parameter entry, GETWORK or START
// leaves the run unstarted: exit 1, no report after the run, no save, and a logged run's
// line says so.
TEST(SimulatorBatch, CutErrorsAndDeclinedRuns) {
  struct RunCase {
    const char* script;
    std::vector<std::string> args;
    int exit_code;
    bool saved;
    const char* logged;  // the end of the log's line after the NC path; null: no log
  };
  const char* const declined = " - the run did not start (the simulator plug-in declined it)\n";
  const RunCase cases[] = {
      {"CUT 3 -2\n", {"-X4s1"}, 255, true, nullptr},
      {"CUT 3 -9999\n", {"-X4s1"}, 255, true, nullptr},
      {"CUT 3 -9999\n", {"-X6s1"}, 255, true, "\n"},
      {"CUT 3 0\n", {"-X4s1"}, 0, true, nullptr},
      {"PARAMETER 0\n", {"-X4s1"}, 1, false, nullptr},
      {"PARAMETER 0\n", {"-X6s1"}, 1, false, declined},
      {"GETWORK 0\n", {"-VA", "-X6s1"}, 1, false, declined},
      {"START 0\n", {"-VA", "-X4s1"}, 1, false, nullptr},
      {"", {"-X6s2"}, 1, false,
       " - the run did not start (no simulator plug-in is loaded in the slot asked for)\n"},
  };
  TempDir dir;
  for (const auto& e : fs::directory_iterator(fs::path(QUARVE_SOURCE_DIR) / "examples"))
    fs::copy_file(e.path(), fs::path(dir.path) / e.path().filename());
  fs::copy_file(QUARVE_PROGRAM, dir.file("quarve"));
  fs::permissions(dir.file("quarve"), fs::perms::owner_all);
  fs::create_directory(dir.file("plugins"));
  fs::copy_file(std::string(QUARVE_TEST_PLUGINS) + "/sim_plain/sim_plain.so",
                dir.file("plugins/qvsim.so"));
  setenv("QVTEST_LOG", dir.file("calls.txt").c_str(), 1);
  setenv("QVTEST_SCRIPT", dir.file("script.txt").c_str(), 1);
  for (const RunCase& c : cases) {
    std::string text = c.script;
    for (const std::string& a : c.args) text += a + " ";
    SCOPED_TRACE(text);
    for (const char* f : {"r.dmf", "verify.txt", "quarve.log"}) fs::remove(dir.file(f));
    dir.write("script.txt", c.script);
    std::vector<std::string> args = {"-I", "quarve.ini", "example.nc"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"-O", "r.dmf"});
    const ProgramResult r = run_program(dir.file("quarve"), args, dir.path, 120);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_EQ(fs::exists(dir.file("r.dmf")), c.saved);
    if (!c.saved) {
      EXPECT_FALSE(fs::exists(dir.file("verify.txt")));
    }
    if (!c.logged) {
      EXPECT_FALSE(fs::exists(dir.file("quarve.log")));
      continue;
    }
    const std::string log = dir.read("quarve.log");
    const std::string tail = fs::canonical(dir.path).string() + "/example.nc" + c.logged;
    ASSERT_GE(log.size(), tail.size()) << log;
    EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
  }
  unsetenv("QVTEST_LOG");
  unsetenv("QVTEST_SCRIPT");
}

// The slot fixture through the simulator, "-I t.ini slot.nc -X6s1 -O r.dmf": exit 0 and the
// saved heights those of the segments the plug-in logged, each lowering the nodes within
// the tool radius to its lower end; a -2 on a cut: exit 255 and the work still saved.
TEST(SimulatorBatch, SavedHeightsAreThoseOfTheLoggedSegments) {
  const std::string fixtures = std::string(QUARVE_FIXTURES) + "/run/cut/";
  for (const char* script : {"", "CUT 3 -2\n"}) {
    SCOPED_TRACE(script);
    TempDir dir;
    fs::copy_file(fixtures + "base.ini", dir.file("t.ini"));
    std::string ini = dir.read("t.ini");
    ini.insert(ini.find("[Define]\n") + 9, "WORK MARGIN(Z)=1.5\n");
    dir.write("t.ini", ini);
    for (const char* f : {"atc.ttl", "run.ctl", "run.mtl", "slot.nc"})
      fs::copy_file(fixtures + f, dir.file(f));
    fs::copy_file(QUARVE_PROGRAM, dir.file("quarve"));
    fs::permissions(dir.file("quarve"), fs::perms::owner_all);
    fs::create_directory(dir.file("plugins"));
    fs::copy_file(std::string(QUARVE_TEST_PLUGINS) + "/sim_plain/sim_plain.so",
                  dir.file("plugins/qvsim.so"));
    dir.write("script.txt", script);
    setenv("QVTEST_LOG", dir.file("calls.txt").c_str(), 1);
    setenv("QVTEST_SCRIPT", dir.file("script.txt").c_str(), 1);
    ProgramResult r = run_program(dir.file("quarve"),
                                  {"-I", "t.ini", "slot.nc", "-X6s1", "-O", "r.dmf"}, dir.path, 120);
    unsetenv("QVTEST_LOG");
    unsetenv("QVTEST_SCRIPT");
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, script[0] ? 255 : 0) << r.err;

    // The grid as GETWORK gave it, cut again by the logged segments.
    double max_c[3] = {}, min_c[3] = {}, pitch = 0;
    int nx = 0, ny = 0, segments = 0;
    float radius = 0;
    std::vector<float> expected;
    std::istringstream calls(dir.read("calls.txt"));
    for (std::string l; std::getline(calls, l);) {
      std::istringstream w(l);
      std::string base, entry;
      w >> base >> entry;
      if (entry == "QVSIMGETWORK") {
        w >> max_c[0] >> max_c[1] >> max_c[2] >> min_c[0] >> min_c[1] >> min_c[2] >> pitch >> nx >> ny;
        expected.assign(size_t(nx) * size_t(ny), float(max_c[2]));
      } else if (entry == "QVSIMGETTOOL") {
        int type = 0;
        float diameter = 0;
        w >> type >> diameter;
        radius = diameter / 2;
      } else if (entry == "QVSIMCUTWORK") {
        int line = 0, motion = 0;
        double a[3], b[3];
        w >> line >> motion >> a[0] >> a[1] >> a[2] >> b[0] >> b[1] >> b[2];
        if (motion > 1) continue;
        ++segments;
        const double z = std::min(a[2], b[2]);
        const double dx = b[0] - a[0], dy = b[1] - a[1], len2 = dx * dx + dy * dy;
        for (int j = 0; j < ny; ++j)
          for (int i = 0; i < nx; ++i) {
            const double x = min_c[0] + i * pitch, y = min_c[1] + j * pitch;
            double t = len2 > 0 ? ((x - a[0]) * dx + (y - a[1]) * dy) / len2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            const double ex = a[0] + t * dx - x, ey = a[1] + t * dy - y;
            float& h = expected[size_t(j) * size_t(nx) + size_t(i)];
            if (ex * ex + ey * ey <= double(radius) * radius && h > z) h = float(z);
          }
      }
    }
    ASSERT_GT(nx, 1);
    EXPECT_EQ(segments, script[0] ? 3 : 5);
    reset_all_records();
    ASSERT_EQ(open_dmf_for_read(dir.file("r.dmf")), 1);
    double origin[3];
    int fx = 0, fy = 0;
    ASSERT_GT(read_dmf_header(origin, &fx, &fy), 0);
    ASSERT_EQ(fx, nx);
    ASSERT_EQ(fy, ny);
    std::vector<float> saved(size_t(nx) * size_t(ny));
    double file_pitch = 0;
    ASSERT_EQ(read_dmf_heights(nx, ny, &file_pitch, saved.data()), 1);
    close_dmf();
    EXPECT_EQ(file_pitch, pitch);
    int lowered = 0, differ = 0;
    for (size_t k = 0; k < saved.size(); ++k) {
      lowered += expected[k] < float(max_c[2]);
      differ += std::fabs(saved[k] - expected[k]) > 1e-4f;
    }
    EXPECT_GT(lowered, 0);
    EXPECT_EQ(differ, 0);
    if (script[0]) {
      EXPECT_NE(dir.read("quarve.log").find("工具保持具が干渉しました"), std::string::npos)
          << dir.read("quarve.log");
    }
    reset_all_records();
  }
}

// Requests for a plug-in slot that no library took, with "qvmod1" and "qvsim" beside the
// program: "-Xqvmod" names a library that is not there, "s2" a simulator slot left empty.
// Nothing is edited, run or saved, and the program ends with 1; the slots that were taken
// still work, the modifier's edit in batch mode (the INI as it was), and not when its
// parameter entry declines.
TEST(PluginBatch, RequestsForSlotsNoLibraryTook) {
  struct SlotCase {
    std::vector<std::string> args;
    int exit_code;
    const char* script = "";
  };
  const SlotCase cases[] = {
      {{"-D", "w.dmf", "-Xqvmod", "-O", "r.dmf"}, 1},
      {{"-D", "w.dmf", "-Xqvmod1", "-O", "r.dmf"}, 0},
      {{"-D", "w.dmf", "-Xqvmod1", "-O", "r.dmf"}, 1, "PARAMETER 0\n"},
      {{"example.nc", "-X6s2", "-O", "r.dmf"}, 1},
      {{"example.nc", "-X4s2", "-O", "r.dmf"}, 1},
      {{"example.nc", "-VA", "-X6s3", "-O", "r.dmf"}, 1},
      {{"example.nc", "-X6s1", "-O", "r.dmf"}, 0},
  };
  TempDir dir;
  for (const auto& e : fs::directory_iterator(fs::path(QUARVE_SOURCE_DIR) / "examples"))
    fs::copy_file(e.path(), fs::path(dir.path) / e.path().filename());
  fs::copy_file(QUARVE_PROGRAM, dir.file("quarve"));
  fs::permissions(dir.file("quarve"), fs::perms::owner_all);
  fs::create_directory(dir.file("plugins"));
  fs::copy_file(std::string(QUARVE_TEST_PLUGINS) + "/sim_plain/sim_plain.so",
                dir.file("plugins/qvsim.so"));
  fs::copy_file(std::string(QUARVE_TEST_PLUGINS) + "/mod_plain/mod_plain.so",
                dir.file("plugins/qvmod1.so"));
  ASSERT_EQ(run_program(dir.file("quarve"), {"-I", "quarve.ini", "example.nc", "-O", "w.dmf"},
                        dir.path, 120).exit_code, 0);
  const std::string ini = dir.read("quarve.ini");
  setenv("QVTEST_SCRIPT", dir.file("script.txt").c_str(), 1);
  for (const SlotCase& c : cases) {
    std::string text = c.script;
    for (const std::string& a : c.args) text += a + " ";
    SCOPED_TRACE(text);
    fs::remove(dir.file("r.dmf"));
    fs::remove(dir.file("verify.txt"));
    dir.write("script.txt", c.script);
    std::vector<std::string> args = {"-I", "quarve.ini"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramResult r = run_program(dir.file("quarve"), args, dir.path, 120);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_EQ(fs::exists(dir.file("r.dmf")), c.exit_code == 0);
    EXPECT_FALSE(c.exit_code != 0 && fs::exists(dir.file("verify.txt")));
    EXPECT_EQ(dir.read("quarve.ini"), ini);
  }
  unsetenv("QVTEST_SCRIPT");
}

// "-D w.tld" loads the work through the loader beside the program: its grid is the one
// saved.
TEST(LoaderBatch, WorkFileThroughTheLoaderPlugin) {
  TempDir dir;
  for (const auto& e : fs::directory_iterator(fs::path(QUARVE_SOURCE_DIR) / "examples"))
    fs::copy_file(e.path(), fs::path(dir.path) / e.path().filename());
  fs::copy_file(QUARVE_PROGRAM, dir.file("quarve"));
  fs::permissions(dir.file("quarve"), fs::perms::owner_all);
  fs::copy_file(std::string(QUARVE_TEST_PLUGINS) + "/load_plain/load_plain.so",
                dir.file("qvload.so"));
  dir.write("w.tld", "x");
  dir.write("script.txt", "PITCH 1\n");
  setenv("QVTEST_LOG", dir.file("calls.txt").c_str(), 1);
  setenv("QVTEST_SCRIPT", dir.file("script.txt").c_str(), 1);
  ProgramResult r = run_program(dir.file("quarve"),
                                {"-I", "quarve.ini", "-D", "w.tld", "-O", "r.dmf"}, dir.path, 120);
  unsetenv("QVTEST_LOG");
  unsetenv("QVTEST_SCRIPT");
  ASSERT_FALSE(r.timed_out);
  const std::string calls = dir.read("calls.txt");
  EXPECT_NE(calls.find("qvload QVLOADGETWORKSIZE " + dir.file("w.tld")), std::string::npos) << calls;
  EXPECT_NE(calls.find("qvload QVLOADLOADWORK"), std::string::npos) << calls << r.err;
  reset_all_records();
  ASSERT_EQ(open_dmf_for_read(dir.file("r.dmf")), 1) << r.err;
  double origin[3];
  int nx = 0, ny = 0;
  EXPECT_GT(read_dmf_header(origin, &nx, &ny), 0);
  close_dmf();
  EXPECT_EQ(nx, 11);
  EXPECT_EQ(ny, 6);
  reset_all_records();
}

// A saver beside the program writes "-O r.tsv" through SAVEWORK, its save level taken back;
// one that asks for a basic model, with none named, saves nothing and shows no box.
TEST(SaverBatch, OutputThroughTheSaverPlugin) {
  struct SaverCase {
    const char* variant;
    bool written;
  };
  for (const SaverCase& c : {SaverCase{"save_no_basic", true}, SaverCase{"save_plain", false}}) {
    SCOPED_TRACE(c.variant);
    TempDir dir;
    for (const auto& e : fs::directory_iterator(fs::path(QUARVE_SOURCE_DIR) / "examples"))
      fs::copy_file(e.path(), fs::path(dir.path) / e.path().filename());
    fs::copy_file(QUARVE_PROGRAM, dir.file("quarve"));
    fs::permissions(dir.file("quarve"), fs::perms::owner_all);
    fs::copy_file(std::string(QUARVE_TEST_PLUGINS) + "/" + c.variant + "/" + c.variant + ".so",
                  dir.file("qvsave.so"));
    dir.write("script.txt", "LEVEL 3\n");
    setenv("QVTEST_LOG", dir.file("calls.txt").c_str(), 1);
    setenv("QVTEST_SCRIPT", dir.file("script.txt").c_str(), 1);
    ProgramResult r = run_program(dir.file("quarve"),
                                  {"-I", "quarve.ini", "example.nc", "-X6", "-O", "r.tsv"},
                                  dir.path, 120);
    unsetenv("QVTEST_LOG");
    unsetenv("QVTEST_SCRIPT");
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(fs::exists(dir.file("r.tsv")), c.written) << r.err;
    EXPECT_FALSE(fs::exists(dir.file("r.tsv.DMF")));
    const std::string calls = dir.read("calls.txt");
    EXPECT_NE(calls.find("qvsave QVSAVESUFFIX"), std::string::npos) << calls;
    EXPECT_EQ(calls.find("QVSAVESAVEWORK") != std::string::npos, c.written) << calls;
    if (c.written) {
      EXPECT_NE(calls.find("qvsave QVSAVEGETSAVELEVEL"), std::string::npos) << calls;
      std::istringstream in(dir.read("r.tsv"));
      double v[7];
      int nx = 0, ny = 0;
      for (double& x : v) in >> x;
      in >> nx >> ny;
      EXPECT_GT(nx, 1);
      EXPECT_GT(ny, 1);
      EXPECT_GT(v[0], v[3]);  // max X above min X
    }
  }
}

}  // namespace

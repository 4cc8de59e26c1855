// Every file the program reads, and the wait file it makes, must be a regular file: a pipe
// nobody writes (which would hold the open for ever) or a link to /dev/zero (which would
// never end, or grow the memory until the program aborts) at any of them is refused as
// that file's own failure. The program ends with exit 1 and says it on stderr in one line,
// naming the file, with the cause "not a regular file".
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// What stands at a file's name in place of the file.
enum class Kind { pipe, zero };

const char* kind_name(Kind k) { return k == Kind::pipe ? "a pipe" : "a link to /dev/zero"; }

void put(const TempDir& dir, const std::string& name, Kind kind) {
  fs::remove(dir.file(name));
  if (kind == Kind::pipe)
    ASSERT_EQ(::mkfifo(dir.file(name).c_str(), 0600), 0) << name;
  else
    fs::create_symlink("/dev/zero", dir.file(name));
}

// The example job in a folder of its own.
void copy_example_job(const TempDir& dir) {
  for (const auto& e : fs::directory_iterator(fs::path(QUARVE_SOURCE_DIR) / "examples"))
    fs::copy_file(e.path(), fs::path(dir.path) / e.path().filename());
}

// A line of stderr that begins with "quarve: " and holds both texts.
bool said_in_one_line(const std::string& err, const std::string& a, const std::string& b) {
  std::istringstream lines(err);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("quarve: ", 0) == 0 && line.find(a) != std::string::npos &&
        line.find(b) != std::string::npos)
      return true;
  return false;
}

// The example program with a call of a sub-program before its end.
std::string program_calling(const std::string& call) {
  return "%\nO0001\nG90 G54 G17\nT2 M06\nS3000 M03\nG00 X10. Y10. Z10.\n" + call +
         "\nG00 Z50.\nM05\nM30\n%\n";
}

struct InputCase {
  const char* what;
  std::string name;  // the file put in place, named so in the stderr line
  std::vector<std::string> args;
  std::function<void(const TempDir&)> prepare;  // besides the example job
};

const std::vector<std::string> kRun = {"-I", "quarve.ini", "example.nc", "-X6", "-O", "r.dmf"};

std::vector<std::string> with_work(const std::string& work) {
  return {"-I", "quarve.ini", "-D", work, "example.nc", "-X6", "-O", "r.dmf"};
}

TEST(NonRegularInputs, EveryInputIsRefusedAsItsOwnFailure) {
  const InputCase cases[] = {
      {"NC data", "f.nc", {"-I", "quarve.ini", "f.nc", "-X6", "-O", "r.dmf"}, nullptr},
      {"INI file", "quarve.ini", kRun, nullptr},
      {"tool table", "atc.ttl", kRun, nullptr},
      {"controller", "didov.ctl", kRun, nullptr},
      {"machine", "tarvo.mtl", kRun, nullptr},
      {"report template", "verify_form.def",
       {"-I", "quarve.ini", "example.nc", "-V", "-X6", "-O", "r.dmf"}, nullptr},
      {"message file", "quarve.mes", kRun, nullptr},
      {"log", "quarve.log", kRun, nullptr},
      {"work .dmf", "w.dmf", with_work("w.dmf"), nullptr},
      {"work .dmfz", "w.dmfz", with_work("w.dmfz"), nullptr},
      {"work .stl", "w.stl", with_work("w.stl"), nullptr},
      {"basic model", "k.dmf", {"-I", "quarve.ini", "-K", "k.dmf", "example.nc", "-X6", "-O",
                                "r.dmf"}, nullptr},
      {"sub-program O7", "O7", {"-I", "quarve.ini", "s.nc", "-X6", "-O", "r.dmf"},
       [](const TempDir& dir) { dir.write("s.nc", program_calling("M198 P7")); }},
      {"named sub-program", "SUBA", {"-I", "quarve.ini", "s.nc", "-X6", "-O", "r.dmf"},
       [](const TempDir& dir) { dir.write("s.nc", program_calling("M98 <SUBA>")); }},
  };
  for (const InputCase& c : cases) {
    for (Kind kind : {Kind::pipe, Kind::zero}) {
      SCOPED_TRACE(std::string(c.what) + " that is " + kind_name(kind));
      TempDir dir;
      copy_example_job(dir);
      if (c.prepare) c.prepare(dir);
      put(dir, c.name, kind);
      const ProgramResult r = run_program(QUARVE_PROGRAM, c.args, dir.path, 60);
      ASSERT_FALSE(r.timed_out);
      EXPECT_EQ(r.exit_code, 1) << r.err;
      EXPECT_TRUE(said_in_one_line(r.err, c.name, "not a regular file")) << r.err;
    }
  }
}

// An INI file is read whole: one larger than any INI file (16 MiB) is refused before a
// byte of it is held, as one that is no regular file is.
TEST(NonRegularInputs, AnIniFileTooLargeToReadIsRefused) {
  TempDir dir;
  copy_example_job(dir);
  dir.write("quarve.ini", dir.read("quarve.ini") + ";" + std::string(17 << 20, 'x') + "\n");
  const ProgramResult r = run_program(QUARVE_PROGRAM, kRun, dir.path, 60);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_TRUE(said_in_one_line(r.err, "quarve.ini - the INI file cannot be read",
                               ": File too large"))
      << r.err;
  EXPECT_FALSE(fs::exists(dir.file("r.dmf")));
}

// The merge file of -XAH is refused as one that is not there: its box (on stderr without a
// display) names it with the cause, and the edit saves nothing.
TEST(NonRegularInputs, AMergeFileIsRefused) {
  for (Kind kind : {Kind::pipe, Kind::zero}) {
    SCOPED_TRACE(kind_name(kind));
    TempDir dir;
    copy_example_job(dir);
    put(dir, "m.dmf", kind);
    const ProgramResult r = run_program(
        QUARVE_PROGRAM, {"-I", "quarve.ini", "-D(100,80,0,0,0,-30)", "-XAH", "m.dmf", "-O",
                         "o.dmf"},
        dir.path, 60);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find("quarve: m.dmf: ファイルが存在しません - not a regular file\n"), std::string::npos)
        << r.err;
    EXPECT_TRUE(said_in_one_line(r.err, "the work edit was not carried out", "")) << r.err;
    EXPECT_FALSE(fs::exists(dir.file("o.dmf")));
  }
}

// A folder given as the NC data is refused by the name given, as no regular file: "." is
// not taken for the program's own folder.
TEST(NonRegularInputs, AFolderGivenAsNcDataIsNamedAsGiven) {
  for (const char* name : {".", "sub.nc"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    copy_example_job(dir);
    fs::create_directory(dir.file("sub.nc"));
    const ProgramResult r =
        run_program(QUARVE_PROGRAM, {"-I", "quarve.ini", name, "-X6", "-O", "r.dmf"}, dir.path,
                    60);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_TRUE(said_in_one_line(r.err, std::string("quarve: ") + name + " - NCデータが存在しません",
                                 ": not a regular file"))
        << r.err;
    EXPECT_FALSE(fs::exists(dir.file("r.dmf")));
  }
}

// The wait file of a wait M code is made where its name says, never through a link, and
// only as a regular file: anything else at its name is the wait's failure, which stops the
// run with exit 1 and is said naming the file and its M code. Nothing is made where a link
// points.
TEST(NonRegularInputs, AWaitFileThatCannotBeMadeStopsTheRun) {
  struct WaitCase {
    const char* what;
    std::function<void(const TempDir&)> put;
    const char* cause;
  };
  const WaitCase cases[] = {
      {"a pipe", [](const TempDir& d) { ASSERT_EQ(::mkfifo(d.file("mwait").c_str(), 0600), 0); },
       "not a regular file"},
      {"a link to /dev/zero",
       [](const TempDir& d) { fs::create_symlink("/dev/zero", d.file("mwait")); },
       "not a regular file"},
      {"a link to /dev/null",
       [](const TempDir& d) { fs::create_symlink("/dev/null", d.file("mwait")); },
       "not a regular file"},
      {"a dangling link",
       [](const TempDir& d) { fs::create_symlink(d.file("elsewhere"), d.file("mwait")); },
       "not a regular file"},
      {"a folder", [](const TempDir& d) { fs::create_directory(d.file("mwait")); },
       "Is a directory"},
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    copy_example_job(dir);
    dir.write("didov.ctl", dir.read("didov.ctl") + "WAIT M-CODE= 100,mwait\n");
    std::string program = dir.read("example.nc");
    program.replace(program.find("M05\n"), 4, "M100\nM05\n");
    dir.write("w.nc", program);
    c.put(dir);
    const ProgramResult r =
        run_program(QUARVE_PROGRAM, {"-I", "quarve.ini", "w.nc", "-X4", "-O", "r.dmf"},
                    dir.path, 60);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_TRUE(said_in_one_line(r.err, "\"mwait\"", c.cause)) << r.err;
    EXPECT_TRUE(said_in_one_line(r.err, "M100", "w.nc")) << r.err;
    EXPECT_FALSE(fs::exists(dir.file("elsewhere")));
  }
}

}  // namespace

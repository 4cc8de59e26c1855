// The program's batch start: INI named by a bare argument, settings read, one log line.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

// "YYYY/MM/DD hh:mm:ss" followed by the full-width colon.
bool is_time_stamp(const std::string& s) {
  const std::string shape = "dddd/dd/dd dd:dd:dd\xEF\xBC\x9A";
  if (s.size() < shape.size()) return false;
  for (size_t i = 0; i < shape.size(); ++i) {
    bool ok = shape[i] == 'd' ? std::isdigit(static_cast<unsigned char>(s[i])) != 0
                              : s[i] == shape[i];
    if (!ok) return false;
  }
  return true;
}

// The first bare INI name is the one read: its log folder takes the one line of a logged
// request whose NC file is missing (stamp, full-width colon, the name, the message).
TEST(StartUp, ReadsTheFirstNamedIni) {
  TempDir dir;
  // The definition files are there: a missing one would be logged too.
  dir.write("SETUP.INI",
            "[Table]\nTOOL_TABLE=t.ttl\nCONTROLLER_TABLE=t.ctl\nMACHINE_TABLE=t.mtl\n"
            "[OUTPUTdata]\nTarget_LOGdir=logs\n");
  dir.write("t.ttl", "I 1\nMAGAZINE 1 FLAT 10,30 \"FLAT D10\"\n  LENGTH 60\n");
  dir.write("t.ctl", "EOR= %\n");
  dir.write("t.mtl", "ATC TYPE= DIRECT\n");
  dir.write("other.ini", "[OUTPUTdata]\nTarget_LOGdir=elsewhere\n");
  ProgramResult r =
      run_program(QUARVE_PROGRAM, {"-X6", "SETUP.INI", "other.ini", "gone.nc"}, dir.path, 60);
  EXPECT_EQ(r.exit_code, 1) << r.err;
  const std::string log = dir.read("logs/quarve.log");
  EXPECT_TRUE(is_time_stamp(log)) << log;
  EXPECT_EQ(log.substr(19), "\xEF\xBC\x9Agone.nc - NCデータが存在しません\n");
  EXPECT_FALSE(std::filesystem::exists(dir.file("elsewhere")));
}

// Without a display a command line that asks for nothing ends at once with exit code 1,
// after the settings were read, and logs nothing.
TEST(StartUp, NothingAskedForEndsWithOne) {
  TempDir dir;
  dir.write("SETUP.INI", "[OUTPUTdata]\nTarget_LOGdir=logs\n");
  ProgramResult r = run_program(QUARVE_PROGRAM, {"SETUP.INI"}, dir.path, 60);
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_NE(r.err.find("nothing to do"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir.file("logs/quarve.log")));
}

// The definition files are read after the settings: the controller file's stale wait file
// is gone once the program has started.
TEST(StartUp, ReadsTheDefinitionFiles) {
  TempDir dir;
  dir.write("quarve.ini", "[Table]\nCONTROLLER_TABLE=job.ctl\n");
  dir.write("job.ctl", "WAIT M-CODE 100, job.wait\n");
  dir.write("job.wait", "");
  ProgramResult r = run_program(QUARVE_PROGRAM, {"quarve.ini"}, dir.path);
  EXPECT_EQ(r.exit_code, 1) << r.err;  // nothing asked for
  EXPECT_FALSE(std::filesystem::exists(dir.file("job.wait")));
}

TEST(StartUp, RefusesAnAbsurdMagazine) {
  TempDir dir;
  dir.write("quarve.ini", "[Define]\nMAX MAGAZINE=0\n");
  ProgramResult r = run_program(QUARVE_PROGRAM, {"quarve.ini"}, dir.path);
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find("MAX MAGAZINE"), std::string::npos) << r.err;
  EXPECT_EQ(dir.read("quarve.log"), "");  // refused before anything was logged
}

}  // namespace

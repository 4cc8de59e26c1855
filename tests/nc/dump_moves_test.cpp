// quarve-dump moves on the interpreter fixtures: each program's output equals its golden
// file byte for byte. The golden files were worked out by hand from the comments in the
// programs; the probe never wrote them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

struct Golden {
  const char* dialect;
  const char* program;
};

const Golden kGolden[] = {
    {"default", "modes"},      {"default", "offsets"},      {"default", "g92"},
    {"default", "length"},     {"default", "arcs"},         {"default", "subprog"},
    {"default", "skip"},       {"default", "transforms"},   {"default", "alarm_radius"},
    {"default", "alarm_feed"}, {"osp", "osp"},              {"heidenhain", "heidenhain"},
    {"nurbs", "curves"},
};

// A private copy of a dialect's fixture folder.
void copy_fixtures(const std::string& dialect, const TempDir& dir) {
  std::filesystem::copy(std::string(QUARVE_FIXTURES) + "/nc/" + dialect, dir.path,
                        std::filesystem::copy_options::recursive);
}

TEST(DumpMoves, GoldenFiles) {
  for (const Golden& g : kGolden) {
    SCOPED_TRACE(std::string(g.dialect) + "/" + g.program);
    TempDir dir;
    copy_fixtures(g.dialect, dir);
    std::string nc = std::string(g.program) + ".nc";
    ProgramResult r = run_program(QUARVE_DUMP, {"moves", "quarve.ini", nc}, dir.path);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, dir.read(std::string(g.program) + ".moves"));
  }
}

TEST(DumpMoves, AlarmsOfTheRun) {
  TempDir dir;
  copy_fixtures("default", dir);
  // The NC file does not open.
  ProgramResult r = run_program(QUARVE_DUMP, {"moves", "quarve.ini", "missing.nc"}, dir.path);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "ALARM 101 0\n");
  // No start of record by the end: the last file line.
  dir.write("open.nc", "G00 X1.\nG01 X2. F100\nM30\n");
  r = run_program(QUARVE_DUMP, {"moves", "quarve.ini", "open.nc"}, dir.path);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "ALARM 3 3\n");
  // An error in a sub-program names its own line.
  dir.write("O0021", "G01 X1. F100\nG02 X3.5 Y0 I1. J0\nM99\n");
  dir.write("sub.nc", "%\nM198 P21\nM30\n");
  r = run_program(QUARVE_DUMP, {"moves", "quarve.ini", "sub.nc"}, dir.path);
  EXPECT_EQ(r.out, "1 G1 0.0000 0.0000 50.0000 1.0000 0.0000 50.0000 F100\nALARM 1 2\n");
}

// Radius compensation: every golden file of the folder, "<program>.moves" run with quarve.ini
// and "<program>.<ini>.moves" with <ini>.ini. The working of each is in <program>.txt.
TEST(DumpMoves, CompensationGoldenFiles) {
  TempDir dir;
  copy_fixtures("comp", dir);
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path)) {
    std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".moves") continue;
    std::string stem = name.substr(0, name.size() - 6);
    size_t dot = stem.find('.');
    std::string program = stem.substr(0, dot);
    std::string ini = dot == std::string::npos ? "quarve" : stem.substr(dot + 1);
    SCOPED_TRACE(name);
    ProgramResult r = run_program(QUARVE_DUMP, {"moves", ini + ".ini", program + ".nc"}, dir.path);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, dir.read(name));
    ++count;
  }
  EXPECT_GT(count, 0);  // the folder was found
}

// The slot's two straight connections are listed in "alarm.txt" byte for byte; the mirrored
// slot under G42 prints the signed offset; without a check word there is no file.
TEST(DumpMoves, InterferenceRecordsInAlarmFile) {
  TempDir dir;
  copy_fixtures("comp", dir);
  ProgramResult r = run_program(QUARVE_DUMP, {"moves", "list.ini", "slot.nc"}, dir.path);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(dir.read("alarm.txt"),
            "<<< ALARM INFORMATION >>>\n--------------\nINTERFERENCE IN RADIUS(5.000) OFFSET\n"
            "5:Y3.\n\nINTERFERENCE IN RADIUS(5.000) OFFSET\n6:X0\n");
  r = run_program(QUARVE_DUMP, {"moves", "list.ini", "slot_g42.nc"}, dir.path);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(dir.read("alarm.txt"),
            "<<< ALARM INFORMATION >>>\n--------------\nINTERFERENCE IN RADIUS(-5.000) OFFSET\n"
            "5:Y-3.\n\nINTERFERENCE IN RADIUS(-5.000) OFFSET\n6:X0\n");
  // Only the file itself is left behind: the temporary name was renamed.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path))
    if (entry.path().filename().string().rfind("alarm.txt", 0) == 0) ++files;
  EXPECT_EQ(files, 1);

  TempDir plain;
  copy_fixtures("comp", plain);
  r = run_program(QUARVE_DUMP, {"moves", "quarve.ini", "slot.nc"}, plain.path);
  EXPECT_EQ(r.out, plain.read("slot.list.moves"));
  EXPECT_FALSE(std::filesystem::exists(plain.file("alarm.txt")));
}

}  // namespace

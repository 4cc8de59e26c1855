// quarve-dump moves on the interpreter fixtures, found in the folders of tests/fixtures/nc
// (README.txt there gives the names): each golden file equals the probe's output byte for
// byte, and each alarm program of bad/ ends with the alarm its first comment names. The
// golden files were worked out by hand from the comments in the programs; the probe never
// wrote them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const fs::path kNcFixtures = fs::path(QUARVE_FIXTURES) / "nc";

// A private copy of a fixture folder.
void copy_fixtures(const std::string& folder, const TempDir& dir) {
  fs::copy(kNcFixtures / folder, dir.path, fs::copy_options::recursive);
}

// The names in a folder with an extension, sorted (the order of a failure report).
std::vector<std::string> files_with(const fs::path& folder, const std::string& extension) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file() && entry.path().extension() == extension)
      names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The probe's arguments after "moves" for a golden file (README.txt of the fixtures).
std::vector<std::string> golden_arguments(const TempDir& dir, const std::string& golden) {
  const std::string stem = golden.substr(0, golden.size() - std::string(".moves").size());
  if (fs::exists(dir.file(stem + ".args"))) return words(dir.read(stem + ".args"));
  const size_t dot = stem.find('.');
  const std::string program = stem.substr(0, dot);
  const std::string ini = dot == std::string::npos ? "quarve" : stem.substr(dot + 1);
  return {ini + ".ini", program + ".nc"};
}

TEST(DumpMoves, GoldenFilesOfEveryFolder) {
  int folders = 0;
  for (const auto& entry : fs::directory_iterator(kNcFixtures)) {
    if (!entry.is_directory()) continue;
    const std::string folder = entry.path().filename().string();
    const std::vector<std::string> goldens = files_with(entry.path(), ".moves");
    folders += !goldens.empty();
    for (const std::string& golden : goldens) {
      SCOPED_TRACE(folder + "/" + golden);
      TempDir dir;
      copy_fixtures(folder, dir);
      std::vector<std::string> args = golden_arguments(dir, golden);
      args.insert(args.begin(), "moves");
      ProgramResult r = run_program(QUARVE_DUMP, args, dir.path);
      EXPECT_EQ(r.exit_code, 0) << r.err;
      EXPECT_EQ(r.out, dir.read(golden));
    }
  }
  EXPECT_GT(folders, 0);  // the fixtures were found
}

// "(ALARM <code> LINE <line>:" at the first comment of a program, as "ALARM <code> <line>";
// "" when the comment does not begin so.
std::string expected_alarm(const std::string& program) {
  const size_t open = program.find('(');
  if (open == std::string::npos) return "";
  std::istringstream in(program.substr(open + 1, program.find(')', open) - open - 1));
  std::string alarm, line_word, line;
  int code = 0;
  if (!(in >> alarm >> code >> line_word >> line) || alarm != "ALARM" || line_word != "LINE" ||
      line.empty() || line.back() != ':')
    return "";
  line.pop_back();
  return "ALARM " + std::to_string(code) + " " + line;
}

// Every alarm program of bad/ ends with its alarm, the line being the file line or, in a
// sub-program, the sub-program's own line.
TEST(DumpMoves, AlarmPrograms) {
  TempDir dir;
  copy_fixtures("bad", dir);
  const std::vector<std::string> programs = files_with(kNcFixtures / "bad", ".nc");
  EXPECT_FALSE(programs.empty());  // the folder was found
  for (const std::string& nc : programs) {
    SCOPED_TRACE(nc);
    const std::string alarm = expected_alarm(dir.read(nc));
    ASSERT_NE(alarm, "") << "the first comment names no alarm";
    ProgramResult r = run_program(QUARVE_DUMP, {"moves", "quarve.ini", nc}, dir.path);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> lines;
    std::istringstream out(r.out);
    for (std::string l; std::getline(out, l);) lines.push_back(l);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), alarm);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("ALARM", 0) == 0; }),
              1);
  }
  // The NC file does not open (no program can stand for it).
  ProgramResult r = run_program(QUARVE_DUMP, {"moves", "quarve.ini", "missing.nc"}, dir.path);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "ALARM 101 0\n");
}

// Coordinates of 60 to 69 digits (words within the single-precision range, scaled by G51
// P1E+30) print every digit of the double the program's position is (its exact decimal
// value, worked out apart from the probe), with the sign.
TEST(DumpMoves, FarCoordinatesPrintEveryDigit) {
  TempDir dir;
  copy_fixtures("default", dir);
  const std::string x = "-99999999999999997168788049560464200849936328366177157906432.0000";
  const std::string y = "199999999999999990561044450276333613382502582705723397060843246977024.0000";
  const std::string z =
      "-99999999999999995280522225138166806691251291352861698530421623488512.0000";
  dir.write("far.nc", "%\nG51 X0 Y0 Z0 P1" + std::string(30, '0') + ".\nG01 X-1" +
                          std::string(29, '0') + ". F100\nY2" + std::string(38, '0') +
                          ".\nZ-1" + std::string(38, '0') + ".\n%\n");
  const ProgramResult r = run_program(QUARVE_DUMP, {"moves", "quarve.ini", "far.nc"}, dir.path);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "3 G1 0.0000 0.0000 50.0000 " + x + " 0.0000 50.0000 F100\n"
                   "4 G1 " + x + " 0.0000 50.0000 " + x + " " + y + " 50.0000 F100\n"
                   "5 G1 " + x + " " + y + " 50.0000 " + x + " " + y + " " + z + " F100\n");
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
  for (const auto& entry : fs::directory_iterator(dir.path))
    if (entry.path().filename().string().rfind("alarm.txt", 0) == 0) ++files;
  EXPECT_EQ(files, 1);

  TempDir plain;
  copy_fixtures("comp", plain);
  r = run_program(QUARVE_DUMP, {"moves", "quarve.ini", "slot.nc"}, plain.path);
  EXPECT_EQ(r.out, plain.read("slot.list.moves"));
  EXPECT_FALSE(fs::exists(plain.file("alarm.txt")));
}

}  // namespace

// quarve-dump edit end to end: work-model files written here (level 2, float heights,
// origin (10, 20), pitch 1), one edit each with its dialog's steps, the saved grid against
// hand-computed heights; --undo gives the input back byte for byte; an edit not carried out
// saves nothing and exits 1; bad arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include "records/command_ids.h"
#include "support/dmf_reader.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

// Runs the dump tool's edit command as a separate process and compares the file it saves with
// heights worked out by hand. A Grid is turned into file bytes by dmf_bytes, the fixture's edit()
// writes them with an ini text, starts the tool and reads the result back, and the tests look at
// the grid, the exit code and the printed record lines. Exit code 0 stands for a finished edit or
// nothing to do, 1 for an edit not carried out and 2 for bad arguments. The runs of one test share
// a temporary directory.
struct Grid {
  int nx = 0, ny = 0;
  std::vector<float> heights;  // one value: a uniform (uncut) file
  std::vector<uint8_t> cells;  // empty: all 0
  float bottom = 0.0f;
};

// The file as the work-model layout describes it: identity orientation with the origin,
// nx, ny, 2, pitch twice, unit 0 (float heights), content 1 (cells), layout 1 uniform or
// 0, the heights, the cells, the trailer 0, 1, bottom.
std::string dmf_bytes(const Grid& g) {
  std::string b = "QUARVE          ";
  // Appends the raw bytes of its argument, so the argument's type decides the width in the file.
  // Writing 1 for 1.0 or dropping an int32_t cast would shift everything after it.
  auto put = [&](const auto& v) { b.append(reinterpret_cast<const char*>(&v), sizeof v); };
  for (double v : {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 10.0, 20.0, 0.0}) put(v);
  // Decided by the number of heights alone, whatever nx and ny say.
  const bool uniform = g.heights.size() == 1;
  for (int32_t v : {g.nx, g.ny, 2}) put(v);
  for (double v : {1.0, 1.0, 0.0}) put(v);
  for (int32_t v : {1, uniform ? 1 : 0}) put(v);
  for (float h : g.heights) put(h);
  // One cell byte for each height written, not for each node, so a uniform file has a single one.
  // Cells that the grid does not give are written as 0.
  for (size_t k = 0; k < g.heights.size(); ++k) put(uint8_t(k < g.cells.size() ? g.cells[k] : 0));
  put(int32_t(0));
  put(int32_t(1));
  put(g.bottom);
  return b;
}

// Each height is its own index, row * nx + column, so a height in the result tells which node it
// came from. In a grid 5 wide, 11 is column 1 of row 2.
Grid ramp(int nx, int ny) {
  Grid g{nx, ny, {}, {}, 0.0f};
  for (int k = 0; k < nx * ny; ++k) g.heights.push_back(float(k));
  return g;
}

// A command id as the tool's ID argument.
std::string arg(CommandId id) { return std::to_string(id); }

// The text ends with the [Define] header, so what a caller appends lands in that section, while
// extra goes into [DMFdata] and must end with its own newline.
std::string ini(const std::string& extra) {
  return "[DMFdata]\nSAVE_LEVEL=2\n" + extra + "[Define]\n";
}

// The contents in out mean something only when saved is true.
struct EditRun {
  ProgramResult r;
  DmfContents out;
  bool saved = false;
};

struct DumpEditTest : ::testing::Test {
  TempDir dir;
  // Plays one complete run. The args follow the three file names: the command id first, then its
  // parameter or dialog steps, then options.
  EditRun edit(const Grid& in, const std::vector<std::string>& args,
               const std::string& ini_text = ini("") + "OFFSET VALUE=2\n") {
    dir.write("e.ini", ini_text);
    dir.write("in.dmf", dmf_bytes(in));
    // Removes the result of an earlier run in the same directory. Otherwise an edit that saves
    // nothing would seem to have saved that file.
    std::remove(dir.file("out.dmf").c_str());
    std::vector<std::string> all = {"edit", "e.ini", "in.dmf", "out.dmf"};
    all.insert(all.end(), args.begin(), args.end());
    EditRun e;
    e.r = run_program(QUARVE_DUMP, all, dir.path, 60);
    std::string error;
    e.saved = read_dmf_file(dir.file("out.dmf"), e.out, &error);
    return e;
  }
  // The added newline makes the value match to its end, so a line ending in =1 is not found in one
  // ending in =15.
  static bool has(const EditRun& e, const std::string& line) {
    return e.r.out.find(line + "\n") != std::string::npos;
  }
};

// A macro, so that a failure points at the line of the test and prints the tool's output. It calls
// the fixture's has() and works only inside its tests.
#define EXPECT_LINE(run, line) EXPECT_TRUE(has(run, line)) << (run).r.out << (run).r.err

TEST_F(DumpEditTest, EditsGiveTheHandComputedGrids) {
  // The tens tell the row and the units the column, which makes turned and mirrored results easy
  // to check by eye.
  const Grid two_rows{3, 2, {1, 2, 3, 11, 12, 13}, {}, 0.0f};
  struct Case {
    const char* name;
    Grid in;
    std::vector<std::string> args;
    std::string ini_text;
    // The counts expected after the edit. The trim keeps X 11 to 13 and Y 21 to 22 of a grid with
    // its origin at (10, 20), that is columns 1 to 3 of rows 1 and 2, so 5 by 4 becomes 3 by 2.
    int nx, ny;
    // A single value stands for the whole grid and is spread over nx * ny nodes before the
    // comparison.
    std::vector<float> heights;
    std::vector<std::string> lines;
  };
  const std::string offset2 = ini("") + "OFFSET VALUE=2\n";
  Grid spot{7, 5, std::vector<float>(35, 10.0f), std::vector<uint8_t>(35, 0), 0.0f};
  // Paints the middle node, column 3 of row 2, which is index 17.
  spot.cells[2 * 7 + 3] = 1;
  Grid peak = spot;
  std::fill(peak.heights.begin(), peak.heights.end(), 5.0f);
  peak.heights[2 * 7 + 3] = 10.0f;
  // The flat offset of 2 spreads the peak's height of 10 to the nodes at most 2 away at pitch 1.
  // The node two columns off has 4 and is in, while one column and two rows off gives 5 and stays
  // at 5.0.
  std::vector<float> disc(35, 5.0f);
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 7; ++c)
      if ((c - 3) * (c - 3) + (r - 2) * (r - 2) <= 4) disc[size_t(r * 7 + c)] = 10.0f;
  // Heights of a ball of radius 2 resting on level 10: one node away it is 10 + sqrt(4 - 1),
  // diagonally 10 + sqrt(4 - 2). Two nodes away it adds nothing, so those nodes stay at 10.
  const float side = 10.0f + std::sqrt(3.0f), diagonal = 10.0f + std::sqrt(2.0f);
  std::vector<float> ball(35, 10.0f);
  ball[17] = 12.0f;
  for (int k : {10, 16, 18, 24}) ball[size_t(k)] = side;
  for (int k : {9, 11, 23, 25}) ball[size_t(k)] = diagonal;
  // When the ball is kept inside the paint, only the painted node itself rises, by the full
  // radius.
  std::vector<float> single(35, 10.0f);
  single[17] = 12.0f;
  const Grid uncut{7, 5, {30.0f}, {}, 0.0f};
  const Grid steps{4, 2, {30, 25, 20, 0, 30, 25, 20, 0}, {}, 0.0f};
  // With the bottom at -5, placing the work at Z 0 lifts it by 5, so 1 becomes 6 and 13 becomes
  // 18.
  Grid low_two_rows = two_rows;
  low_two_rows.bottom = -5.0f;

  // The quarter turn takes (x, y) to (-y, x): Y 20 to 21 becomes X -21 to -20 and X 10 to 12
  // becomes Y 10 to 12, so the first new row is 11, 1. The mirror takes X 10 to 12 to -12 to -10.
  // The Z offset of -40 takes 30 to -10, below the old bottom of 0, and the bottom goes down with
  // it.
  const std::vector<Case> cases = {
      {"quarter turn", two_rows, {arg(kCmdRotateWork), "1"}, offset2, 2, 3, {11, 1, 12, 2, 13, 3},
       {"WorkModel.origin_x=-21", "WorkModel.origin_y=10", "WorkModel.max_x=-20",
        "WorkModel.max_y=12"}},
      {"mirror in X", two_rows, {arg(kCmdRotateWork), "4"}, offset2, 3, 2, {3, 2, 1, 13, 12, 11},
       {"WorkModel.origin_x=-12", "WorkModel.origin_y=20"}},
      {"half turn", two_rows, {arg(kCmdRotateWork), "2"}, offset2, 3, 2, {13, 12, 11, 3, 2, 1},
       {"WorkModel.origin_x=-12", "WorkModel.origin_y=-21"}},
      {"shift", two_rows, {arg(kCmdMoveWork), "+1043", "1045=5", "1046=-2", "1047=1", "OK"},
       offset2, 3, 2, {2, 3, 4, 12, 13, 14},
       {"WorkModel.origin_x=15", "WorkModel.origin_y=18", "WorkModel.top_z=14",
        "WorkModel.bottom_z=1", "WorkModel.low_z=1"}},
      // A step that begins with digits is no PARAM: the dialog answers it.
      {"shift, a typed field first", two_rows,
       {arg(kCmdMoveWork), "1045=5", "1046=-2", "1047=1", "OK"}, offset2, 3, 2,
       {2, 3, 4, 12, 13, 14},
       {"WorkModel.origin_x=15", "WorkModel.origin_y=18", "WorkModel.top_z=14"}},
      {"place at the origin", low_two_rows,
       {arg(kCmdMoveWork), "+1044", "1048=0", "1049=0", "1050=0", "OK"}, offset2, 3, 2,
       {6, 7, 8, 16, 17, 18},
       {"WorkModel.origin_x=0", "WorkModel.origin_y=0", "WorkModel.bottom_z=0"}},
      {"ball around the paint", spot, {arg(kCmdOffsetWork), "3"}, offset2, 7, 5, ball,
       {"WorkModel.top_z=12"}},
      {"ball inside the paint", spot, {arg(kCmdOffsetWork), "2"}, offset2, 7, 5, single,
       {"WorkModel.top_z=12"}},
      {"flat horizontal, obscured", peak, {arg(kCmdOffsetWork), "23"}, offset2, 7, 5, disc,
       {"WorkModel.top_z=10"}},
      {"flat horizontal without an undo copy", peak, {arg(kCmdOffsetWork), "23"},
       ini("DATA_LEVEL=3\n") + "OFFSET VALUE=2\n", 7, 5, disc, {"WorkModel.top_z=10"}},
      {"Z offset down", uncut, {arg(kCmdOffsetWork), "11"}, ini("") + "OFFSET VALUE=-1\n", 7, 5,
       {29}, {"WorkModel.top_z=29", "WorkModel.bottom_z=0"}},
      {"Z offset below the bottom", uncut, {arg(kCmdOffsetWork), "11"},
       ini("") + "OFFSET VALUE=-40\n", 7, 5, {-10},
       {"WorkModel.top_z=-10", "WorkModel.bottom_z=-10", "WorkModel.low_z=-10"}},
      {"Z clamp", steps, {arg(kCmdXyzCutWork), "1014=25", "OK"}, offset2, 4, 2,
       {25, 25, 20, 0, 25, 25, 20, 0}, {"WorkModel.top_z=25"}},
      {"Z clamp to the bottom", steps, {arg(kCmdXyzCutWork), "1014=25", "+1181", "OK"}, offset2,
       4, 2, {0, 0, 20, 0, 0, 0, 20, 0}, {"WorkModel.top_z=25"}},  // the top is the cut value
      {"trim", ramp(5, 4),
       {arg(kCmdXyzCutWork), "+1257", "1015=11", "+1255", "1016=13", "+1258", "1017=21", "+1256",
        "1018=22", "OK"},
       offset2, 3, 2, {6, 7, 8, 11, 12, 13},
       {"WorkModel.origin_x=11", "WorkModel.origin_y=21", "WorkModel.max_x=13",
        "WorkModel.max_y=22", "ViewState.center[0]=99", "ViewState.center[1]=99"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EditRun e = edit(c.in, c.args, c.ini_text);
    ASSERT_EQ(e.r.exit_code, 0) << e.r.out << e.r.err;
    ASSERT_TRUE(e.saved);
    EXPECT_EQ(e.out.nx, c.nx);
    EXPECT_EQ(e.out.ny, c.ny);
    std::vector<float> expected = c.heights;
    // The reader gives one height for each node, also for an uncut work.
    if (expected.size() == 1) expected.assign(size_t(c.nx * c.ny), expected[0]);
    ASSERT_EQ(e.out.heights.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k)
      EXPECT_NEAR(e.out.heights[k], expected[k], 1e-5) << k;
    for (const std::string& line : c.lines) EXPECT_LINE(e, line);
    EXPECT_EQ(e.r.out.find("step_failure="), std::string::npos) << e.r.out;
    const std::string last = "edit_result=1\n";
    // The result must be the last line printed. The min keeps substr within the text when the
    // output is shorter than that line, since a start past the end would throw.
    EXPECT_EQ(e.r.out.substr(e.r.out.size() - std::min(e.r.out.size(), last.size())), last);

    // The undo gives the input back, except the interactive move (its undo copy is taken
    // again after moving).
    std::vector<std::string> undo = c.args;
    undo.push_back("--undo");
    // Writes the input anew and repeats the same edit, this time with the undo after it.
    const EditRun u = edit(c.in, undo, c.ini_text);
    ASSERT_EQ(u.r.exit_code, 0) << u.r.err;
    const bool moved = c.args[0] == arg(kCmdMoveWork);
    // With DATA_LEVEL=3 there is no undo copy to go back to, so for that row only the exit code of
    // the undo run is checked.
    const bool kept = c.ini_text.find("DATA_LEVEL=3") == std::string::npos;
    if (!moved && kept) {
      EXPECT_EQ(dir.read("out.dmf"), dmf_bytes(c.in));
    }
  }
}

TEST_F(DumpEditTest, AQuarterTurnOfALongGridSwapsTheCounts) {
  const EditRun e = edit(ramp(200, 50), {arg(kCmdRotateWork), "1"});
  ASSERT_EQ(e.r.exit_code, 0) << e.r.err;
  EXPECT_EQ(e.out.nx, 50);
  EXPECT_EQ(e.out.ny, 200);
  // The rows lie at Y 20 to 69, and the turn makes them X -69 to -20.
  EXPECT_LINE(e, "WorkModel.origin_x=-69");
  EXPECT_LINE(e, "WorkModel.max_x=-20");  // origin + 49
  EXPECT_EQ(e.out.heights[0], 9800.0f);   // column 0, row 49 of the old grid
}

TEST_F(DumpEditTest, TheReverseLoadIsTheEdit) {
  // Rows 30 20 20 / 30 30 30 turned over in X with the pen kept: the base 10 above the old
  // bottom, cell 0x2F keeps its pen bits.
  Grid g{3, 2, {30, 20, 20, 30, 30, 30}, {0x2F, 0, 0, 0, 0, 0}, 0.0f};
  EditRun e = edit(g, {arg(kCmdLoadReverse), "+161", "+1331", "OK"});
  ASSERT_EQ(e.r.exit_code, 0) << e.r.out << e.r.err;
  // Each new height is the base 10 plus the old top 30 minus the old height, so 20 stays 20 and 30
  // becomes 10. The columns are reversed: 30 20 20 gives 20 20 10.
  EXPECT_EQ(e.out.heights, (std::vector<float>{20, 20, 10, 10, 10, 10}));
  // The cell moves from column 0 to column 2 with its row. Of 0x2F the bits of 0x0E remain.
  EXPECT_EQ(e.out.cells, (std::vector<uint8_t>{0, 0, 0x0E, 0, 0, 0}));
  EXPECT_LINE(e, "WorkModel.top_z=20");
  EXPECT_LINE(e, "WorkModel.state=2");

  // A flat work flips to 10, uncut.
  e = edit(Grid{3, 2, {30.0f}, {}, 0.0f}, {arg(kCmdLoadReverse), "OK"});
  ASSERT_EQ(e.r.exit_code, 0) << e.r.err;
  EXPECT_EQ(e.out.heights, std::vector<float>(6, 10.0f));
  EXPECT_LINE(e, "WorkModel.top_z=10");
  EXPECT_LINE(e, "WorkModel.state=1");

  // No steps: the dialog is cancelled, nothing is loaded, nothing saved.
  e = edit(g, {arg(kCmdLoadReverse)});
  // A cancelled reverse load counts as not carried out, whereas a cancelled rotation in the next
  // test succeeds and saves the work unchanged.
  EXPECT_EQ(e.r.exit_code, 1);
  EXPECT_FALSE(e.saved);
  EXPECT_LINE(e, "edit_result=0");
}

TEST_F(DumpEditTest, NothingToDoSucceedsAnEditNotCarriedOutSavesNothing) {
  const Grid two_rows{3, 2, {1, 2, 3, 11, 12, 13}, {}, 0.0f};
  // Offset 0 and a horizontal offset of an uncut work: no change, success.
  EditRun e = edit(two_rows, {arg(kCmdOffsetWork), "1"}, ini("") + "OFFSET VALUE=0\n");
  ASSERT_EQ(e.r.exit_code, 0) << e.r.err;
  // Nothing to do still saves the file, and it must equal the input byte for byte.
  EXPECT_EQ(dir.read("out.dmf"), dmf_bytes(two_rows));
  e = edit(Grid{3, 2, {30.0f}, {}, 0.0f}, {arg(kCmdOffsetWork), "21"});
  ASSERT_EQ(e.r.exit_code, 0) << e.r.err;
  // The uncut work is also saved in its uniform form, with one height, and not spread out into a
  // full grid.
  EXPECT_EQ(dir.read("out.dmf"), dmf_bytes(Grid{3, 2, {30.0f}, {}, 0.0f}));
  // The dialog cancelled (no steps): nothing to do.
  e = edit(two_rows, {arg(kCmdRotateWork)});
  ASSERT_EQ(e.r.exit_code, 0) << e.r.err;
  EXPECT_EQ(dir.read("out.dmf"), dmf_bytes(two_rows));

  // A rotation mode outside 1 to 5 and a missing work are not carried out.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{arg(kCmdRotateWork), "6"},
        std::vector<std::string>{arg(kCmdMoveWork), "3"}}) {
    e = edit(two_rows, args);
    EXPECT_EQ(e.r.exit_code, 1) << e.r.out;
    EXPECT_FALSE(e.saved);
    EXPECT_LINE(e, "edit_result=0");
  }
  dir.write("e.ini", ini(""));
  // Started directly, because edit() would write an input file and this run needs a name that does
  // not exist.
  ProgramResult r = run_program(
      QUARVE_DUMP, {"edit", "e.ini", "none.dmf", "out.dmf", arg(kCmdRotateWork), "1"}, dir.path,
      60);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("edit_result=0\n"), std::string::npos) << r.out;
  // The last edit() removed out.dmf and saved none, so there is no older file that could be read
  // here.
  EXPECT_FALSE(read_dmf_file(dir.file("out.dmf"), e.out));
}

TEST_F(DumpEditTest, BadArguments) {
  // Only the ini is written. With no in.dmf there, exit code 2 also shows that the arguments are
  // refused before a missing work could give 1.
  dir.write("e.ini", ini(""));
  // In order: no command, an id that is not a number, a step that cannot be read, an unknown
  // option, and a step for a command that opens no dialog.
  const std::vector<std::vector<std::string>> bad = {
      {"edit", "e.ini", "in.dmf", "out.dmf"},
      {"edit", "e.ini", "in.dmf", "out.dmf", "x" + arg(kCmdRotateWork)},
      {"edit", "e.ini", "in.dmf", "out.dmf", arg(kCmdRotateWork), "0", "nonsense"},
      {"edit", "e.ini", "in.dmf", "out.dmf", arg(kCmdRotateWork), "0", "--bad"},
      {"edit", "e.ini", "in.dmf", "out.dmf", arg(kCmdRemovedVolume), "OK"},  // no dialog to answer
  };
  for (const auto& args : bad) {
    const ProgramResult r = run_program(QUARVE_DUMP, args, dir.path, 60);
    EXPECT_EQ(r.exit_code, 2) << args.back();
    EXPECT_NE(r.err.find("quarve-dump edit:"), std::string::npos);
  }
}

}  // namespace

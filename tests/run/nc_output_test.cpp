// The optimised NC program with the sub-steps fed by hand: number format, names, feed
// choice, and the blocks the pending move turns into.
#include <filesystem>
#include <string>

#include "engine/surface_queries.h"
#include "records/nc_codes.h"
#include "engine/tool_profile.h"
#include "run/nc_output.h"
#include "run/run_fixture.h"
#include "platform/files.h"
#include "records/engine_cut.h"
#include "records/run.h"
#include "records/run_reports.h"
#include "run/run_interfaces.h"
#include "support/save_targets.h"

namespace {

// Feeds the NC output writer through global state, with no real run behind it. A test sets the
// controller, tool and optimise settings, calls g92 for the header and start point, then step once
// per sub-step. The writer holds the current move back and merges further sub-steps into it until
// the line, feed or kind of motion calls for a new block. output() closes the file and returns its
// text, which is compared whole, so each expected string also proves which words were left out as
// unchanged.
struct NcOutputTest : RunTest {
  void SetUp() override {
    RunTest::SetUp();
    make_work();  // 4 x 3 nodes, pitch 1, height 10
    ControllerDef.unit_count = 1000;
    ControllerDef.decimal_point_mode = 1;
    ControllerDef.eor_char = '%';
    ToolFeedTable& t = CurrentTool.feed_table;
    t.defined[0] = 1;
    // Two thresholds part three feeds: feeds[0][2] has no threshold of its own and serves the
    // rates that pass neither. Index 0 is the general table, used when the cut's own direction has
    // none.
    t.count[0] = 2;
    t.feeds[0][0] = 100, t.feeds[0][1] = 200, t.feeds[0][2] = 300;
    t.thresholds[0][0] = 2000, t.thresholds[0][1] = 1500;
    // Set by hand to match the ends of the table above. The feed choice reads the lowest feed from
    // here and not from the table, as the 50 at the end of FeedChoiceRowByRow shows.
    OptFeedRange.lowest = 100;
    OptFeedRange.highest = 300;
    OptimizeSettings.opt_nc = 1;
    OptimizeSettings.cut_data = 0;
    OptimizeSettings.opt_aircut = 0;
    OptimizeSettings.opt_cut = 1;
    NcModalState.plane = kPlaneXY;
    RunState.optimise_output = 1;
  }
  // The start given here is what the first block is measured from: a coordinate that stays the
  // same is not written again, and the I, J and K words are offsets from it.
  static void g92(double x, double y, double z) {
    NcMove.start = {x, y, z};
    write_nc_output_headers();
  }
  // One sub-step: line, motion, programmed feed, tool position, removal rate, index.
  static void step(int line, int motion, double feed, std::array<double, 3> at, double rate,
                   int index = 1, int touched = 1) {
    NcSourceState.file_line = line;
    NcSourceState.move_line = line;
    NcModalState.motion = motion;
    NcModalState.feed = feed;
    ToolPosition = at;
    SubStepState.volume_rate = rate;
    // Direction 0 selects the general feed table; -1 goes with a sub-step that touched no
    // material, which the writer treats as air.
    CutStepResult.cut_direction = touched ? 0 : -1;
    record_move_for_nc_output(touched, index);
  }
  std::string output() {
    // Closing has to come before reading: it writes the move still held back and the final %, and
    // only then does the file take its real name.
    close_nc_outputs();
    return dir->read("OPTNC.NC");
  }
};

TEST_F(NcOutputTest, WordsByUnitAndDecimalMode) {
  struct Case {
    int unit, mode;
    long v;
    const char* text;
  } cases[] = {
      {1000, 1, 12500, "X12.5"},   {1000, 1, 12050, "X12.05"}, {1000, 1, 7, "X0.007"},
      {1000, 1, -3000, "X-3.0"},   {1000, 1, 0, "X0.0"},       {1000, 3, -7, "X-0.007"},
      {100, 1, 1255, "X12.55"},    {100, 1, 1250, "X12.5"},    {10000, 1, 125010, "X12.501"},
      {10000, 1, 120000, "X12.0"}, {10000, 3, 5, "X0.0005"},   {1000, 0, 12500, "X12500"},
      {1000, 2, -3000, "X-3000"},
  };
  // Modes 1 and 3 write a decimal point, 0 and 2 the bare count. With 1000 counts to the unit,
  // 12050 splits into 12 and 050: the leading zero stays, the trailing one goes, giving X12.05. At
  // least one decimal is kept (X12.0), and -7 keeps its sign although its whole part is 0.
  for (const Case& c : cases) {
    ControllerDef.unit_count = c.unit;
    ControllerDef.decimal_point_mode = c.mode;
    EXPECT_EQ(format_nc_word("X", c.v), c.text) << c.unit << " " << c.v;
  }
}

TEST_F(NcOutputTest, NamesOfBothOutputs) {
  OptimizeSettings.opt_nc_suffix = "ONC";
  OptimizeSettings.cut_data_suffix_txt = "TXT";
  OptimizeSettings.cut_data_suffix_bin = "BIN";
  // With 0 the name is fixed and ignores the ONC suffix set above; with 1 it is built from the
  // selected program's name and that suffix.
  EXPECT_EQ(make_opt_nc_name(0), "OPTNC.NC");
  NcSelection.path = "/jobs/part.v2.nc";
  // The name is cut at its first dot, not its last, so "part.v2.nc" loses ".v2" as well.
  EXPECT_EQ(make_opt_nc_name(1), "part.ONC");
  NcSelection.path = "/jobs/part";
  EXPECT_EQ(make_opt_nc_name(1), "part.ONC");
  // A title of 100 characters must come through whole, with no fixed-length cut.
  const std::string long_title(100, 'p');
  NcSelection.path = "/jobs/" + long_title + ".nc";
  EXPECT_EQ(make_opt_nc_name(1), long_title + ".ONC");
  // The second argument picks the format: 1 and 2 take the text suffix, 3 and 4 the binary one.
  EXPECT_EQ(make_cut_data_name(0, 1), "CUTDATA.TXT");
  EXPECT_EQ(make_cut_data_name(0, 2), "CUTDATA.TXT");
  EXPECT_EQ(make_cut_data_name(0, 3), "CUTDATA.BIN");
  EXPECT_EQ(make_cut_data_name(0, 4), "CUTDATA.BIN");
  NcSelection.path = "/jobs/part.v2.nc";
  EXPECT_EQ(make_cut_data_name(1, 2), "part.TXT");
  EXPECT_EQ(make_cut_data_name(1, 4), "part.BIN");
}

TEST_F(NcOutputTest, FeedsOfTheTableByRemovalRateAndDirection) {
  // A rate must exceed a threshold to get its feed: 1800 is over 1500 and gets 200, while exactly
  // 1500 passes neither threshold and falls to the last feed, 300.
  for (auto [rate, feed] : {std::pair{2500.0, 100}, {1800.0, 200}, {1500.0, 300}, {0.0, 300}}) {
    SubStepState.volume_rate = rate;
    CutStepResult.cut_direction = 0;
    EXPECT_EQ(lookup_optimised_feed(), feed) << rate;
  }
  // An undefined direction table falls back to the general one; a defined one wins.
  CutStepResult.cut_direction = 2;
  SubStepState.volume_rate = 2500;
  EXPECT_EQ(lookup_optimised_feed(), 100);
  ToolFeedTable& t = CurrentTool.feed_table;
  t.defined[2] = 1;
  // With no thresholds the first feed holds for every rate, so 777 comes back where the general
  // table would give 100.
  t.count[2] = 0;
  t.feeds[2][0] = 777;
  EXPECT_EQ(lookup_optimised_feed(), 777);
  // t refers to the tool's own table, so this assignment wipes every direction, the general one
  // included.
  t = ToolFeedTable{};
  NcModalState.feed = 450.9;
  EXPECT_EQ(lookup_optimised_feed(), 450);  // no table: the programmed feed, truncated
}

TEST_F(NcOutputTest, FeedChoiceRowByRow) {
  MachineDef.max_feedrate = {8000.0f, 9000.0f, 5000.0f};
  // The programmed 640.5 comes out as 640 in the rows below, since the fraction is dropped.
  SubStepState.volume_rate = 2500;  // the table gives 100
  CutStepResult.cut_direction = 0;
  NcModalState.feed = 640.5;
  struct Case {
    int motion, output_class, opt_cut, opt_aircut, pending_class, general;
    int feed;
  } cases[] = {
      {kMotionRapid, 0, 1, 1, -1, 1, 640},             // G00 escape: the programmed feed
      {kMotionRapid, 1, 0, 1, -1, 1, 100},             // G00 cut, OPT-CUT NO: the lowest feed
      {kMotionRapid, 1, 1, 1, -1, 1, 100},             // G00 cut, OPTIMIZE: the table
      {kMotionRapid, 1, 2, 1, 0, 1, 100},              // after an escape: the lowest
      {kMotionLine, 1, 1, 1, -1, 1, 100},              // feed move cut, OPTIMIZE: the table
      {kMotionLine, 1, 1, 1, 0, 1, 100},               // after an escape
      {kMotionLine, 1, 0, 1, -1, 1, 640},              // OPT-CUT NO: programmed
      {kMotionLine, 1, 2, 1, -1, 1, 640},              // OPT-CUT ESCAPE: programmed
      {kMotionLine, 0, 1, 2, -1, 1, 300},              // air, MAXOPTF: the highest table feed
      {kMotionLine, 0, 1, 2, -1, 0, 9000},  // MAXOPTF without a general table: the machine maximum
      {kMotionClockwise, 0, 1, 3, -1, 1, 9000},        // another word: the machine maximum
      {kMotionLine, 0, 1, 0, -1, 1, 640},              // air, OPT-AIRCUT NO: programmed
      {kMotionCounterClockwise, 0, 1, 1, -1, 1, 640},  // air, ESCAPE: programmed
  };
  // output_class is 0 for air and 1 for a cut. A pending_class of 0 means that the move before was
  // an escape, -1 that none is pending. Every field a row depends on is set again here, so rows
  // can be added or moved freely.
  for (const Case& c : cases) {
    NcModalState.motion = c.motion;
    OptimizeSettings.opt_cut = c.opt_cut;
    OptimizeSettings.opt_aircut = c.opt_aircut;
    NcOutputState.pending_class = c.pending_class;
    CurrentTool.feed_table.defined[0] = c.general;
    EXPECT_EQ(choose_output_feed(c.output_class), c.feed)
        << c.motion << " " << c.output_class << " " << c.opt_cut << " " << c.opt_aircut;
  }
  // The lowest feed after an escape even when the table would give more.
  SubStepState.volume_rate = 0;
  CurrentTool.feed_table.defined[0] = 1;
  NcModalState.motion = kMotionLine;
  OptimizeSettings.opt_cut = 1;
  NcOutputState.pending_class = 0;
  OptFeedRange.lowest = 50;
  EXPECT_EQ(choose_output_feed(1), 50);
}

TEST_F(NcOutputTest, OneBlockPerMoveAndFeed) {
  open_nc_outputs();
  g92(0, 0, -1);
  step(3, 1, 500, {5, 0, -1}, 1800, 1);
  step(3, 1, 500, {10, 0, -1}, 1800, 2);
  step(4, 1, 500, {10, 5, -1}, 2500, 1);
  EXPECT_EQ(output(), "%\nG92X0.0Y0.0Z-1.0\nG01X10.0F200\nY5.0F100\n%\n");
}

TEST_F(NcOutputTest, BlocksOfTheEdgeCases) {
  struct Scenario {
    const char* name;
    void (*feed)();
    const char* expected;
  };
  const Scenario scenarios[] = {
      {"one move at two feeds gives two blocks",
       [] {
         // Rate 2500 gives 100 and rate 0 gives 300, so the change of feed splits the move
         // although the line is the same.
         g92(0, 0, 0);
         step(2, 1, 500, {1, 0, 0}, 2500, 1);
         step(2, 1, 500, {2, 0, 0}, 0, 2);
       },
       "%\nG92X0.0Y0.0Z0.0\nG01X1.0F100\nX2.0F300\n%\n"},
      {"a hop below the escape width between cuts of one line is dropped",
       [] {
         // The hop from X1 to X1.5 gets no rapid and no point of its own, yet it still ends the
         // block before it. The cut that follows counts as coming after an escape and takes the
         // lowest feed, 100, where the table would give 300 for rate 0.
         OptimizeSettings.opt_aircut = 1;
         g92(0, 0, 0);
         step(3, 1, 500, {1, 0, 0}, 0, 1);
         step(3, 1, 500, {1.5, 0, 0}, 0, 2, 0);
         step(3, 1, 500, {2, 0, 0}, 0, 3);
       },
       "%\nG92X0.0Y0.0Z0.0\nG01X1.0F300\nX2.0F100\n%\n"},
      {"an escape climbs over the highest surface and comes down",
       [] {
         // The work is 10 high and the escape height 3, so the climb goes to Z13. X and Y move
         // only up there, then Z returns to 5. The next cut starts at the lowest feed.
         OptimizeSettings.opt_aircut = 1;
         OptimizeSettings.escape_height = 3.0f;
         g92(0, 0, 5);
         step(3, 1, 500, {1, 0, 5}, 0, 1);
         step(4, 1, 500, {3, 2, 5}, 0, 1, 0);
         step(5, 1, 500, {3, 1, 5}, 0, 1);
       },
       "%\nG92X0.0Y0.0Z5.0\nG01X1.0F300\nG00Z13.0\nX3.0Y2.0\nZ5.0\nG01Y1.0F100\n%\n"},
      {"an escape with the same X and Y writes its start Z as the climb",
       [] {
         // With no travel in X or Y there is nothing to climb over: the rapid block repeats Z4.0,
         // where the last cut ended, then goes straight to Z8.0.
         OptimizeSettings.opt_aircut = 1;
         g92(1, 0, 5);
         step(3, 1, 500, {1, 0, 4}, 0, 1);
         step(4, 1, 500, {1, 0, 8}, 0, 1, 0);
         step(5, 1, 500, {1, 0, 6}, 0, 1);
       },
       "%\nG92X1.0Y0.0Z5.0\nG01Z4.0F300\nG00Z4.0\nZ8.0\nG01Z6.0F100\n%\n"},
      {"G18 writes its plane, K before I, zero words omitted",
       [] {
         g92(0, 0, 0);
         NcModalState.plane = kPlaneZX;
         PathMove.centre = {5, 0, -5};
         step(2, 2, 500, {10, 0, 0}, 0, 1);
         NcModalState.plane = kPlaneXY;
         PathMove.centre = {10, 3, 0};
         step(3, 3, 500, {10, 6, 0}, 0, 1);
       },
       "%\nG92X0.0Y0.0Z0.0\nG18G02X10.0K-5.0I5.0F300\nG17G03Y6.0J3.0\n%\n"},
      {"after an M, S or T line the next block repeats its G and F words",
       [] {
         // The flush puts the held move ahead of the tool line. Afterwards G01 and F300 are
         // written again although neither has changed.
         g92(0, 0, 0);
         step(2, 1, 500, {1, 0, 0}, 0, 1);
         flush_nc_output_move();
         write_nc_output_words(5, 6, 1200);
         step(3, 1, 500, {2, 0, 0}, 0, 1);
       },
       "%\nG92X0.0Y0.0Z0.0\nG01X1.0F300\nT05M06S1200\nG01X2.0F300\n%\n"},
      {"a move cut before a G92 block is written first",
       [] {
         // The second G92 block pushes out the held X5.0 first. Unlike an M, S or T line, it
         // leaves G01 and F300 in force, so the last block is just X3.0.
         g92(0, 0, 0);
         step(2, 1, 500, {5, 0, 0}, 0, 1);
         g92(0, 0, 0);
         step(4, 1, 500, {3, 0, 0}, 0, 1);
       },
       "%\nG92X0.0Y0.0Z0.0\nG01X5.0F300\nG92X0.0Y0.0Z0.0\nX3.0\n%\n"},
      {"a rapid with no word behind it writes nothing",
       [] {
         // The air step ends where it began. With no coordinate to write, a lone G00 must not
         // appear either.
         OptimizeSettings.opt_aircut = 1;
         g92(0, 0, 0);
         step(2, 1, 500, {1, 0, 0}, 0, 1);
         step(3, 1, 500, {1, 0, 0}, 0, 1, 0);
       },
       "%\nG92X0.0Y0.0Z0.0\nG01X1.0F300\n%\n"},
      {"every NURBS chord is a block of its own",
       [] {
         // Line, index and feed are the same in all three steps, which for a plain G01 would join
         // them into one block. Joining chords would cut straight across the curve, so each end
         // point is kept.
         g92(0, 0, 0);
         step(2, kMotionNurbs, 500, {1, 0, 0}, 0, 1);
         step(2, kMotionNurbs, 500, {2, 1, 0}, 0, 1);
         step(2, kMotionNurbs, 500, {3, 1, 0}, 0, 1);
       },
       "%\nG92X0.0Y0.0Z0.0\nG01X1.0F300\nX2.0Y1.0\nX3.0\n%\n"},
      {"a lathe doubles X in the G92 block, the approach and the blocks, not I",
       [] {
         OutputDataSettings.machine_type = 2;
         OptimizeSettings.opt_aircut = 1;
         g92(0, 0, 0);
         // As an escape leaves it: in rapid motion, the last point not yet written.
         NcOutputState.last_motion = kMotionRapid;
         // Equal to the table's feed for rate 2500, so the expected text has no F word.
         NcOutputState.last_feed = 100;
         // The approach makes up for this unwritten point: rapid to X10.0, rapid down to Z3.0,
         // then G01 to Z1.0 before the cut itself is written.
         NcOutputState.last_point = {5, 0, 1};
         step(3, 1, 500, {6, 0, -1}, 2500, 1);
         PathMove.centre = {8, 0, -1};
         step(4, 2, 500, {10, 0, -1}, 2500, 1);
       },
       "%\nG92X0.0Y0.0Z0.0\nX10.0\nZ3.0\nG01Z1.0\nX12.0Z-1.0\nG02X20.0I2.0\n%\n"},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    // Scenarios change these settings and share one test, so they are put back before each.
    OptimizeSettings.opt_aircut = 0;
    OutputDataSettings.machine_type = 1;
    NcModalState.plane = kPlaneXY;
    open_nc_outputs();
    s.feed();
    EXPECT_EQ(output(), s.expected);
  }
}

TEST_F(NcOutputTest, AFileThatCannotBeWrittenIsOffAndLeavesTheOldOne) {
  // No folder: the box, no file, nothing to open.
  AppState.english_ui = 1;
  OptimizeSettings.opt_nc_folder = dir->file("missing");
  open_nc_outputs();
  EXPECT_EQ(NcOutputState.opt_nc_file, nullptr);
  ASSERT_EQ(SideEffects.boxes.size(), 1u);
  EXPECT_EQ(SideEffects.boxes[0].text, "Write protect\nNo such file or directory");
  // With the output off, header, step and close must all pass without a file and without another
  // message box.
  g92(0, 0, 0);
  step(2, 1, 500, {1, 0, 0}, 0, 1);
  close_nc_outputs();
  EXPECT_TRUE(NcOutputState.opt_nc_path.empty());

  // A write error at the close: the old file stays, no temporary file is left.
  OptimizeSettings.opt_nc_folder.clear();
  dir->write("OPTNC.NC", "old\n");
  open_nc_outputs();
  g92(0, 0, 0);
  // Set after the open and the header, so that the failure strikes when the close puts the
  // finished file in place of the old one.
  files_inject_commit_failures(1);
  close_nc_outputs();
  EXPECT_EQ(dir->read("OPTNC.NC"), "old\n");
  EXPECT_TRUE(NcOutputState.opt_nc_path.empty());
  // One box from the missing folder and one from the failed close.
  EXPECT_EQ(SideEffects.boxes.size(), 2u);

  // An abandoned run's output is dropped.
  open_nc_outputs();
  g92(0, 0, 0);
  abandon_nc_outputs();
  EXPECT_EQ(dir->read("OPTNC.NC"), "old\n");
  int files = 0;
  // A temporary file left by the failed close or by the abandoned run would raise this count above
  // 1.
  for (const auto& e : std::filesystem::directory_iterator(dir->path)) files += e.is_regular_file();
  EXPECT_EQ(files, 1);  // OPTNC.NC alone
}

// A device or a pipe at the output's name (or behind a link there) is no file to replace:
// the output is off with "Write protect" and the cause, the node stays.
TEST_F(NcOutputTest, ADeviceOrAPipeIsNeverReplaced) {
  AppState.english_ui = 1;
  for (NodeTarget t : node_targets()) {
    SCOPED_TRACE(node_target_name(t));
    TempDir folder;
    prepare_node_target(folder, "OPTNC.NC", t);
    OptimizeSettings.opt_nc_folder = folder.path;
    // Clears the boxes of the previous target, so the count of one below holds for each target by
    // itself.
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    open_nc_outputs();
    EXPECT_EQ(NcOutputState.opt_nc_file, nullptr);
    ASSERT_EQ(SideEffects.boxes.size(), 1u);
    EXPECT_EQ(SideEffects.boxes[0].text, "Write protect\nnot a regular file");
    // The header and the close run with no file open; neither may touch the node, which is checked
    // last.
    g92(0, 0, 0);
    close_nc_outputs();
    EXPECT_TRUE(NcOutputState.opt_nc_path.empty());
    EXPECT_TRUE(check_node_target(folder, "OPTNC.NC", t));
  }
}

}  // namespace

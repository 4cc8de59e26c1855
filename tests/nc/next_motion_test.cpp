// next_motion: one move per call from the queues (filled here by hand), the reference
// returns, the start and end of record, and the lines of the level being read.
#include "nc/modal_state.h"
#include "nc/next_motion.h"
#include "nc/subprograms.h"
#include "records/app_command_line.h"
#include "records/config_defs.h"
#include "records/nc.h"
#include "records/run.h"

#include <cmath>
#include <numbers>
#include <string>

#include "nc/nc_fixture.h"

namespace {

using std::numbers::pi;

struct NextMotion : NcTest {
  TempDir dir;

  // The program as the run opens it, after the reset, with the tool at `tool`.
  void program(const std::string& text, char eor = '%', const Vec& tool = {0, 0, 50}) {
    ControllerDef.eor_char = eor;
    dir.write("prog.nc", text);
    ToolPosition = tool;
    reset_interpreter_state();
    open_nc(dir.file("prog.nc"));
    SubprogramStack.folder = dir.path;
  }
};

TEST_F(NextMotion, StartAndEndOfRecord) {
  program("G00 X1.\n %\nG91 G00 X2.\n%\nG00 X3.\n");
  next_motion();  // before the start of record: consumed
  EXPECT_EQ(NcStatus.record_start, 0);
  EXPECT_EQ(NcStatus.end_state, 0);
  EXPECT_EQ(NcMove.end, (Vec{0, 0, 50}));
  next_motion();  // " %": a blank and the character
  EXPECT_EQ(NcStatus.record_start, 1);
  EXPECT_EQ(NcStatus.record_mark, 1);
  next_motion();
  EXPECT_EQ(NcStatus.record_mark, 0);
  EXPECT_EQ(NcMove.end, (Vec{2, 0, 50}));
  EXPECT_EQ(NcSourceState.move_line, 3);
  next_motion();  // "%" at level 0: the end, in G90
  EXPECT_EQ(NcStatus.end_state, 2);
  EXPECT_EQ(NcStatus.record_mark, 0);
  EXPECT_EQ(NcModalState.incremental, 0);
  EXPECT_EQ(NcMove.end, (Vec{2, 0, 50}));
}

TEST_F(NextMotion, WithoutAStartOfRecordNothingMoves) {
  program("G00 X1.\nG01 X2. F100\n");
  for (int call = 0; call < 5 && NcStatus.end_state < 2; ++call) {
    next_motion();
    EXPECT_EQ(NcStatus.record_start, 0);
    EXPECT_EQ(NcMove.end, (Vec{0, 0, 50}));
  }
  EXPECT_EQ(NcStatus.end_state, 2);  // the input ended
  // A blank end-of-record character needs no start.
  program("G00 X1.\n", ' ');
  EXPECT_EQ(NcStatus.record_start, 1);
  next_motion();
  EXPECT_EQ(NcMove.end, (Vec{1, 0, 50}));
}

TEST_F(NextMotion, EndOfRecordInASubprogramFile) {
  dir.write("O5", "%\nG01 X1. F100\n%\nM99\n");
  program("%\nM198 P5\nG00 X9.\n%\n");
  struct Step {
    int record_mark;
    int move_line;
    double x;
  } steps[] = {
      {1, 0, 0},  // "%" starts the record
      {0, 2, 0},  // the call
      {1, 2, 0},  // "%" of the sub-program: no move, no end
      {0, 2, 1},  // its line 2
      {1, 2, 1},
      {0, 4, 1},  // M99, the sub-program's line 4
      {0, 3, 9},  // back in the file at line 3
  };
  for (const Step& s : steps) {
    next_motion();
    EXPECT_EQ(NcStatus.end_state, 0);
    EXPECT_EQ(NcStatus.record_mark, s.record_mark);
    if (!s.record_mark) {
      EXPECT_EQ(NcSourceState.move_line, s.move_line);
    }
    EXPECT_DOUBLE_EQ(NcMove.end[0], s.x);
  }
  next_motion();
  EXPECT_EQ(NcStatus.end_state, 2);
}

TEST_F(NextMotion, MoveLinesOfAnInMemorySubprogram) {
  program("%\nM98 P7\nM30\nO7\nG01 X4. F100\nM99\n");
  SubprogramIndex.enabled = 1;
  NcSelection.path = dir.file("prog.nc");
  preload_nc_file();
  next_motion();
  next_motion();  // M98 P7
  next_motion();  // "O7", NC-file line 4
  EXPECT_EQ(NcSourceState.move_line, 4);
  next_motion();
  EXPECT_EQ(NcSourceState.move_line, 5);
  EXPECT_DOUBLE_EQ(NcMove.end[0], 4.0);
}

TEST_F(NextMotion, QueuesInSourceOrder) {
  program("G00 X9.\n", ' ');
  NcMove.start = NcMove.end = {0, 0, 0};
  MoveQueueRecord& q = MoveQueue;
  q.rapid_points[0] = {1, 0, 0};
  q.rapid_points[1] = {2, 0, 0};
  q.rapid_count = 2;
  q.z_values = {5};
  q.z_motions = {1};
  q.z_count = 1;
  q.cycle_types[0] = 1, q.cycle_points[0] = {2, 3, 5};
  q.cycle_types[1] = 2, q.cycle_points[1] = {5, 0, 5};  // clockwise about (2, 0): a quarter
  q.cycle_types[2] = 2, q.cycle_points[2] = {2, 3, 5};  // clockwise back: three quarters
  q.cycle_count = 3;
  q.cycle_centre = {2, 0, 5};
  NcBlockWords.s_word = 100;
  NcBlockWords.m_code = 3;

  // Split points keep the block's start.
  next_motion();
  EXPECT_EQ(NcModalState.motion, kMotionRapid);
  EXPECT_EQ(NcMove.start, (Vec{0, 0, 0}));
  EXPECT_EQ(NcMove.end, (Vec{1, 0, 0}));
  EXPECT_EQ(NcBlockWords.s_word, 0);  // the words are cleared per call
  EXPECT_EQ(NcBlockWords.m_code, -1);
  next_motion();
  EXPECT_EQ(NcMove.start, (Vec{0, 0, 0}));
  EXPECT_EQ(NcMove.end, (Vec{2, 0, 0}));
  EXPECT_EQ(q.rapid_count, 0);
  EXPECT_EQ(q.rapid_index, 0);

  // The Z-only move keeps the plane coordinates.
  next_motion();
  EXPECT_EQ(NcModalState.motion, kMotionLine);
  EXPECT_EQ(NcMove.start, (Vec{2, 0, 0}));
  EXPECT_EQ(NcMove.end, (Vec{2, 0, 5}));
  EXPECT_EQ(NcMove.moved, 1);

  next_motion();
  EXPECT_EQ(NcModalState.motion, kMotionLine);
  EXPECT_EQ(NcMove.start, (Vec{2, 0, 5}));
  EXPECT_EQ(NcMove.end, (Vec{2, 3, 5}));
  EXPECT_EQ(NcMove.comp_inserted, 0);

  // Queued arcs get the shared centre and the sweep rule.
  next_motion();
  EXPECT_EQ(NcModalState.motion, kMotionClockwise);
  EXPECT_EQ(NcMove.centre, (Vec{2, 0, 5}));
  EXPECT_DOUBLE_EQ(NcMove.start_radius, 3.0);
  EXPECT_NEAR(NcMove.sweep, pi / 2, 1e-12);
  EXPECT_NEAR(NcMove.arc_length, 3 * pi / 2, 1e-12);
  next_motion();
  EXPECT_NEAR(NcMove.sweep, 3 * pi / 2, 1e-12);
  EXPECT_NEAR(NcMove.arc_cross, 1.0, 1e-12);  // (1, 0) x (0, 1)
  EXPECT_EQ(q.cycle_count, 0);

  // With compensation on, a queued point takes the modal feed and counts as inserted.
  q.cycle_types[0] = 1, q.cycle_points[0] = {0, 0, 0};
  q.cycle_count = 1;
  CutterCompState.state = 1;
  NcModalState.modal_feed = 300;
  NcModalState.feed = 50;
  next_motion();
  EXPECT_EQ(NcMove.comp_inserted, 1);
  EXPECT_DOUBLE_EQ(NcModalState.feed, 300.0);
  CutterCompState.state = 0;

  // Then the next line is read.
  next_motion();
  EXPECT_EQ(NcMove.end, (Vec{9, 0, 0}));
}

TEST_F(NextMotion, LocalOffsetTakesEffectWithTheLastQueuedMove) {
  program("", ' ');
  WorkOffsets.total_before_g52 = {10, 0, 0};
  WorkOffsets.total_after_g52 = {15, 0, 0};
  WorkOffsets.total = {10, 0, 0};
  MoveQueue.g52_pending = 1;
  MoveQueue.cycle_types[0] = 0, MoveQueue.cycle_points[0] = {1, 0, 0};
  MoveQueue.cycle_types[1] = 1, MoveQueue.cycle_points[1] = {2, 0, 0};
  MoveQueue.cycle_count = 2;
  NcMove.end = {0, 0, 0};
  PathMove.end = {0, 0, 0};
  next_motion();
  EXPECT_EQ(WorkOffsets.total, (Vec{10, 0, 0}));
  PathMove.end = NcMove.end;
  next_motion();
  // The start and the previous path end move into the new coordinates: old - new = -5.
  EXPECT_EQ(NcMove.start, (Vec{-4, 0, 0}));
  EXPECT_EQ(PathMove.end, (Vec{-4, 0, 0}));
  EXPECT_EQ(NcMove.end, (Vec{2, 0, 0}));
  EXPECT_EQ(WorkOffsets.total, (Vec{15, 0, 0}));
  EXPECT_EQ(MoveQueue.g52_pending, 0);
}

TEST_F(NextMotion, EndStateOneBecomesTwo) {
  program("G00 X1.\n", ' ');
  NcStatus.end_state = 1;
  next_motion();
  EXPECT_EQ(NcStatus.end_state, 2);
  EXPECT_EQ(NcMove.end, (Vec{0, 0, 50}));  // no line read
}

TEST_F(NextMotion, ReferenceReturns) {
  // Point 1 undefined: the intermediate point, then the start position; then the next line.
  program("G91 G28 Z10.\nG00 X1.\n", ' ');
  next_motion();
  EXPECT_EQ(NcModalState.motion, kMotionRapid);
  EXPECT_EQ(NcMove.end, (Vec{0, 0, 60}));
  EXPECT_EQ(NcModalState.reference_return_leg, 1);
  PathMove.end = NcMove.end;
  next_motion();
  EXPECT_EQ(NcMove.start, (Vec{0, 0, 60}));
  EXPECT_EQ(NcMove.end, (Vec{0, 0, 50}));
  EXPECT_EQ(NcModalState.reference_return_leg, 0);
  EXPECT_EQ(NcModalState.programmed_position, (Vec{0, 0, 50}));
  EXPECT_EQ(NcSourceState.move_line, 1);
  next_motion();
  EXPECT_EQ(NcMove.end, (Vec{1, 0, 50}));

  // Point 1 defined: the second call goes there, the third reads on.
  ReferencePoints.defined[0] = 1;
  ReferencePoints.points[0] = {0, 0, 400.5f};
  program("G91 G28 Z10.\nG00 X1.\n", ' ');
  next_motion();
  next_motion();
  EXPECT_EQ(NcMove.end, (Vec{0, 0, 400.5}));
  EXPECT_EQ(NcModalState.reference_return_leg, 2);
  next_motion();
  EXPECT_EQ(NcModalState.reference_return_leg, 0);
  EXPECT_EQ(NcMove.end, (Vec{1, 0, 400.5}));
  ReferencePoints = {};

  // G30 P3 with its point undefined under G43: the start position less the length offset.
  program("G43 H1\nG90 G30 P3 Z80.\n", ' ');
  ToolOffsetMemory.h_geometry[1] = 100.0f;
  next_motion();
  next_motion();
  EXPECT_EQ(NcModalState.reference_point, 2);
  EXPECT_EQ(NcMove.end, (Vec{0, 0, 80}));
  next_motion();
  EXPECT_EQ(NcMove.end, (Vec{0, 0, -50}));

  // G29: through the intermediate point of the last G28 on its own axes to its point.
  program("G90 G28 X3. Z60.\nG29 X5.\nG00 Y1.\n", ' ');
  next_motion();
  EXPECT_EQ(NcMove.end, (Vec{3, 0, 60}));
  next_motion();
  EXPECT_EQ(NcMove.end, (Vec{0, 0, 50}));
  next_motion();
  EXPECT_EQ(NcMove.end, (Vec{3, 0, 50}));
  next_motion();
  EXPECT_EQ(NcMove.end, (Vec{5, 0, 50}));
  EXPECT_EQ(NcModalState.reference_return, 0);
  next_motion();
  EXPECT_EQ(NcMove.end, (Vec{5, 1, 50}));
  EXPECT_EQ(NcModalState.intermediate_axes, (std::array<int, 3>{}));  // cleared per line
}

// A repeated cycle as the runs meet it: the holes are handed out one point per call; a
// count above the controller's range is error 8 at the block's line, before any of its
// points, and the program stops there.
TEST_F(NextMotion, RepeatCountBoundEndsOnTheAlarmAtTheBlock) {
  struct Case {
    const char* count;
    int moves;  // moves handed out, the G00 of line 2 included
    int error;
  } cases[] = {
      {"L3", 1 + 3 * 4, kNoAlarm},
      {"L9999", 1 + 9999 * 4, kNoAlarm},
      {"L10000", 1, kAlarmRepeatCount},
      {"L99999999", 1, kAlarmRepeatCount},
      {"K99999999", 1, kAlarmRepeatCount},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    reset_nc_records();
    program(std::string("%\nG00 X10. Y10. Z10.\nG91 G81 X1. R-8. Z-5. F100 ") + c.count +
            "\nG80 G90 G00 Z50.\n%\n");
    int moves = 0;
    while (NcStatus.end_state < 2) {
      next_motion();
      if (NcStatus.error_code > kNoAlarm) break;
      const bool yielded = NcStatus.record_start && !NcStatus.record_mark && NcMove.moved;
      if (yielded && NcStatus.end_state < 2 && NcSourceState.move_line != 4) ++moves;
    }
    EXPECT_EQ(moves, c.moves);
    EXPECT_EQ(NcStatus.error_code, c.error);
    if (c.error) {
      EXPECT_EQ(NcSourceState.move_line, 3);
      EXPECT_EQ(NcSourceState.file_line, 3);
      EXPECT_EQ(MoveQueue.cycle_count, 0);
      EXPECT_EQ(MoveQueue.cycle_holes_left, 0);
    } else {
      EXPECT_EQ(NcMove.end, (Vec{10.0 + (moves - 1) / 4, 10, 50}));
    }
  }
}

}  // namespace

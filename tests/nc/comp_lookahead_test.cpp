// Radius compensation under "PRE READ": the look-ahead buffer, the corner queues, and the
// two queries after every call of the start-up and cancel programs of the golden files
// (start_z.nc and cancel_z.nc in tests/fixtures/nc/comp, worked in their .txt files).
#include "nc/comp_lookahead.h"
#include "nc/nc_lexer.h"
#include "records/nc.h"
#include "records/run.h"

#include <cstring>
#include <string>

#include "nc/comp_fixture.h"

namespace {

using LookAhead = CompTest;

// What one call gives: a move with its end, or none; and the two queries after it.
struct Call {
  bool move;
  int pending, busy;
  Vec end;
};

void expect_calls(CompTest& t, const std::vector<Call>& calls) {
  CompMove m{};
  for (size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "call " << i + 1);
    ASSERT_LT(NcStatus.end_state, 2);
    int pending = -1;
    bool move = t.step(m, &pending);
    EXPECT_EQ(move, calls[i].move);
    EXPECT_EQ(pending, calls[i].pending);
    EXPECT_EQ(comp_lookahead_busy(), calls[i].busy);
    if (move && calls[i].move) expect_end(m, calls[i].end[0], calls[i].end[1], calls[i].end[2]);
  }
  EXPECT_EQ(NcStatus.end_state, 2);
}

TEST_F(LookAhead, QueriesAfterEveryCallOfTheStartUp) {
  // 1 %, 2 G90, 3 G41 D1, 4 Z-5., 5 Z-10., 6 X0 Y0, 7 Y50., 8 G40 X-20. Y50., 9 %.
  program("%\nG90 G17 G01 F500.\nG41 D1\nZ-5.\nZ-10.\nX0 Y0\nY50.\nG40 X-20. Y50.\n%\n", 10);
  expect_calls(*this, {
                          {false, 0, 0, {}},            // "%"
                          {false, 0, 0, {}},            // G90: no length
                          {false, 1, 1, {}},            // G41 D1: state 1
                          {false, 1, 1, {}},            // Z-5. held back (line 4)
                          {false, 1, 1, {}},            // Z-10. held back (line 5)
                          {false, 1, 1, {}},            // X0 Y0: the start-up element
                          {false, 1, 1, {}},            // index to line 4
                          {true, 0, 1, {-20, -20, -5}},  // its Z move where the tool stands
                          {true, 0, 1, {-20, -20, -10}},
                          {true, 0, 0, {-5, 0, -10}},  // Y50. read: the start-up move
                          {false, 1, 0, {}},           // the index passes lines 4, 5, 6
                          {false, 1, 0, {}},
                          {false, 1, 0, {}},
                          {true, 0, 0, {-5, 50, -10}},    // G40 read: Y50.'s element whole
                          {true, 0, 0, {-20, 50, -10}},   // the cancel move
                          {false, 0, 0, {}},              // "%"
                      });
  EXPECT_EQ(CutterCompState.state, 0);
  EXPECT_EQ(CutterCompState.lookahead_count, 0);
}

TEST_F(LookAhead, QueriesAfterEveryCallOfTheCancelWithoutPlaneMotion) {
  // 1 %, 2 G90, 3 G41 X0 Y0, 4 Y50., 5 X50., 6 G40, 7 Z10., 8 X70. Y50., 9 %.
  program("%\nG90 G17 G01 F500.\nG41 D1 X0 Y0\nY50.\nX50.\nG40\nZ10.\nX70. Y50.\n%\n", 10);
  expect_calls(*this, {
                          {false, 0, 0, {}},
                          {false, 0, 0, {}},
                          {false, 1, 1, {}},           // G41 X0 Y0: the start-up element
                          {true, 0, 0, {-5, 0, 0}},    // Y50.: the start-up move
                          {true, 0, 1, {-5, 50, 0}},   // X50.: Y50.'s element, a corner pends
                          {true, 0, 0, {-5, 55, 0}},   // the first corner point
                          {true, 0, 1, {0, 55, 0}},    // G40: the second, the element waits
                          {true, 0, 0, {50, 55, 0}},   // the last element
                          {false, 0, 0, {}},           // compensation ends, no move
                          {true, 0, 0, {50, 55, 10}},  // Z10. uncompensated
                          {true, 0, 0, {70, 50, 10}},
                          {false, 0, 0, {}},
                      });
}

TEST_F(LookAhead, OutsideCornerFirstPointAtOnceTheRestAfterTheNextBlock) {
  // The square of the golden files: 3 G41 X0 Y0, 4 Y50., 5 X50., 6 Y0, ...
  program("%\nG90 G17 G01 F500.\nG41 D1 X0 Y0\nY50.\nX50.\nY0\nX0\nG40 X-20. Y-20.\n%\n", 10);
  CompMove m{};
  while (NcSourceState.file_line < 5) step(m);
  // The call that read line 5 handed out Y50.'s element and made the corner at (0,50).
  expect_end(m, -5, 50, 0);
  EXPECT_EQ(MoveQueue.corner_move_pending, 1);
  EXPECT_EQ(MoveQueue.corner_pending_count, 1);
  ASSERT_TRUE(step(m));
  expect_end(m, -5, 55, 0);
  EXPECT_EQ(NcSourceState.file_line, 5);  // no line read for it
  EXPECT_EQ(MoveQueue.corner_pending_count, 1);
  ASSERT_TRUE(step(m));
  expect_end(m, 0, 55, 0);
  EXPECT_EQ(NcSourceState.file_line, 6);  // only once the next block is read
  EXPECT_EQ(MoveQueue.corner_output_index, -1);  // the drained mark: the element is next
  EXPECT_EQ(comp_lookahead_busy(), 1);
  ASSERT_TRUE(step(m));
  expect_end(m, 50, 55, 0);
  EXPECT_EQ(MoveQueue.corner_output_count, 0);
  // A G40 block with plane motion: the last element, the cancel, then compensation is off
  // and the buffer empty.
  std::vector<CompMove> rest = run();
  ASSERT_GE(rest.size(), 2u);
  expect_end(rest[rest.size() - 2], 0, -5, 0);
  expect_end(rest.back(), -20, -20, 0);
  EXPECT_EQ(CutterCompState.state, 0);
  EXPECT_EQ(CutterCompState.lookahead_count, 0);
  EXPECT_TRUE(CutterCompState.lookahead_lines.empty());
}

TEST_F(LookAhead, FullLengthLineKeepsItsTerminatorInTheBuffer) {
  // Y50. padded by a comment to 255 characters: the slot holds them, the LF and the NUL.
  std::string full = "Y50.(" + std::string(249, 'C') + ")";
  ASSERT_EQ(full.size(), 255u);
  program("%\nG90 G17 G01 F500.\nG41 D1 X0 Y0\n" + full + "\nX50.\nG40 X70.\n%\n", 10);
  CompMove m{};
  while (NcSourceState.file_line < 4) step(m);
  const CutterCompStateRecord& c = CutterCompState;
  ASSERT_EQ(c.lookahead_count, 2);
  const auto& slot = c.lookahead_lines[1];
  EXPECT_EQ(std::strlen(slot.data()), 256u);
  EXPECT_EQ(std::string(slot.data()), full + "\n");
  EXPECT_EQ(c.lookahead_line_numbers[1], 4);
  // The stop test reads the buffered line at the index: the padded line, and no further.
  RunState.stop_position_mode = 1;  // M00
  EXPECT_EQ(check_stop_block(), 0);
  std::vector<CompMove> moves = run();
  ASSERT_FALSE(moves.empty());
  expect_end(moves.back(), 70, 50, 0);
}

TEST_F(LookAhead, BufferOperations) {
  CutterCompStateRecord& c = CutterCompState;
  for (int line = 1; line <= 12; ++line) {
    NcSourceState.file_line = line;
    std::snprintf(NcSourceState.line_buffer.data(), NcSourceState.line_buffer.size(), "N%d\n",
                  line);
    push_lookahead_line();
  }
  ASSERT_EQ(c.lookahead_count, 12);  // more than ten lines
  EXPECT_STREQ(c.lookahead_lines[11].data(), "N12\n");
  c.lookahead_active = 1;
  c.lookahead_index = 10;
  advance_lookahead_line();
  EXPECT_EQ(c.lookahead_index, 11);
  EXPECT_EQ(c.lookahead_active, 1);
  advance_lookahead_line();  // past the last line: it alone stays, inactive
  EXPECT_EQ(c.lookahead_count, 1);
  EXPECT_EQ(c.lookahead_index, 0);
  EXPECT_EQ(c.lookahead_active, 0);
  EXPECT_EQ(c.lookahead_line_numbers[0], 12);
  EXPECT_STREQ(c.lookahead_lines[0].data(), "N12\n");
  advance_lookahead_line();  // one line: stays
  EXPECT_EQ(c.lookahead_count, 1);

  // A full buffer takes the newest line in its last slot and grows no further.
  for (int line = 2; line <= kLookaheadLineLimit + 5; ++line) {
    NcSourceState.file_line = line;
    std::snprintf(NcSourceState.line_buffer.data(), NcSourceState.line_buffer.size(), "N%d\n",
                  line);
    push_lookahead_line();
  }
  EXPECT_EQ(c.lookahead_count, kLookaheadLineLimit);
  EXPECT_EQ(c.lookahead_lines.size(), size_t(kLookaheadLineLimit));
  EXPECT_EQ(c.lookahead_line_numbers.back(), kLookaheadLineLimit + 5);
  EXPECT_EQ(c.lookahead_line_numbers[size_t(kLookaheadLineLimit) - 2], kLookaheadLineLimit - 1);

  // Corner queues: pending points to the output queue, handed out with the line of the
  // previous block, then the drained mark.
  MoveQueueRecord& q = MoveQueue;
  q.corner_pending_count = 2;
  q.corner_pending_types = {1, 1, 0};
  q.corner_pending_points[0] = {1, 2, 3};
  q.corner_pending_points[1] = {4, 5, 6};
  copy_comp_queue();
  EXPECT_EQ(q.corner_pending_count, 0);
  EXPECT_EQ(q.corner_output_count, 2);
  EXPECT_EQ(q.corner_output_index, 0);
  BlockSnapshots.previous_block.line = 42;
  NcModalState.modal_feed = 300;
  NcMove.end = {0, 0, 3};
  pop_comp_submove();
  EXPECT_EQ(NcSourceState.move_line, 42);
  EXPECT_EQ(NcMove.comp_inserted, 1);
  EXPECT_EQ(NcMove.start, (Vec{0, 0, 3}));
  EXPECT_EQ(NcMove.end, (Vec{1, 2, 3}));
  EXPECT_EQ(q.corner_output_index, 1);
  pop_comp_submove();
  EXPECT_EQ(NcMove.end, (Vec{4, 5, 6}));
  EXPECT_EQ(q.corner_output_index, -1);
}

}  // namespace

// Set-up of the radius compensation tests: a program run as quarve-dump runs it, with D1 = 5
// and the tool at X-20 Y-20 Z0, collecting the moves that have length.
#pragma once
#include <string>
#include <vector>

#include "nc/comp_lookahead.h"
#include "nc/modal_state.h"
#include "nc/next_motion.h"
#include "nc/path_move.h"
#include "records/config_defs.h"
#include "records/nc.h"
#include "records/run.h"
#include "nc/nc_fixture.h"

struct CompMove {
  int line;
  int motion;
  Vec start, end;
};

struct CompTest : NcTest {
  TempDir dir;

  // The program in a file, opened after the reset; "%" is the end-of-record character.
  void program(const std::string& text, int pre_read = 0) {
    ControllerDef.eor_char = '%';
    ControllerDef.pre_read = pre_read;
    ToolOffsetMemory.d_geometry[1] = 5.0f;
    dir.write("prog.nc", text);
    ToolPosition = {-20, -20, 0};
    reset_interpreter_state();
    open_nc(dir.file("prog.nc"));
  }

  // One call of the caller protocol; true when it yielded a move with length (kept in
  // `last`). pending receives comp_lookahead_pending under "PRE READ".
  bool step(CompMove& last, int* pending = nullptr) {
    next_motion();
    int p = ControllerDef.pre_read > 0 ? comp_lookahead_pending() : 0;
    if (pending) *pending = p;
    if (NcStatus.error_code > kNoAlarm || !NcStatus.record_start || NcStatus.record_mark || p)
      return false;
    make_path_move();
    ToolPosition = PathMove.end;
    int motion = NcModalState.motion;
    bool arc = is_arc_motion(motion);
    if (arc ? NcMove.arc_length == 0.0 : PathMove.start == PathMove.end) return false;
    last = {NcSourceState.move_line, motion, PathMove.start, PathMove.end};
    return true;
  }

  // Every move up to the end of the program or an error.
  std::vector<CompMove> run() {
    std::vector<CompMove> moves;
    CompMove m{};
    for (int calls = 0; NcStatus.end_state < 2 && NcStatus.error_code == kNoAlarm && calls < 10000;
         ++calls)
      if (step(m)) moves.push_back(m);
    return moves;
  }
};

inline void expect_end(const CompMove& m, double x, double y, double z) {
  EXPECT_NEAR(m.end[0], x, 1e-4);
  EXPECT_NEAR(m.end[1], y, 1e-4);
  EXPECT_NEAR(m.end[2], z, 1e-4);
}

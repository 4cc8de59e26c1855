// The cutting workers: the split of the rows, the same results for every thread count, the
// merge of hand-made band results, and the life of the pool (start, park, stop, failure).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "config/tool_table.h"
#include "engine/cut_kernel.h"
#include "engine/cut_position.h"
#include "engine/cut_workers.h"
#include "platform/threads.h"
#include "records/app.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/engine_cut.h"
#include "records/engine_workers.h"
#include "records/nc.h"
#include "records/run.h"
#include "records/run_reports.h"
#include "records/view.h"
#include "engine/cut_fixture.h"

namespace {

class CutWorkersTest : public CutTest {
 protected:
  void TearDown() override {
    threads_inject_start_failure(0);
    CutTest::TearDown();
  }
  static void use_slices(int n) {
    DefineSettings.cut_thread_slices = n;
    CutWorkerPool.cut_threads = n > 0 ? n - 1 : 0;
    CutWorkerPool.min_slice_nodes = 0;  // every cut split, however small
    ASSERT_EQ(alloc_worker_arrays(), 1);
  }
};

TEST_F(CutWorkersTest, SlicesEndWhereTheRuleSays) {
  const int small[] = {10, 10, 10, 11}, large[] = {24, 49, 74, 99};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(slice_last_row(10, 11, i, 4), small[i]) << i;
    EXPECT_EQ(slice_last_row(0, 99, i, 4), large[i]) << i;
  }
  EXPECT_EQ(slice_last_row(0, 2000000000, 6, 7), 2000000000);  // no overflow
}

// Everything a path leaves, for comparing thread counts.
struct PathOutcome {
  std::vector<float> heights;
  std::vector<uint8_t> cells;
  std::vector<int32_t> lines;
  struct Step {
    int touched, contact, direction, arbor, side, edge, chip, attachment;
    double volume;
    int64_t lowered;
    int tool;
    double nearest, nearest_depth, farthest, farthest_depth;
  };
  std::vector<Step> steps;
  int paint_state, state;
};

// checks: the rapid, arbor, edge and PENKI tests, clearance and the volume (the full rule
// path); without them the plain loop cuts.
PathOutcome run_path(int slices, bool checks, uint32_t layout_seed = 0) {
  CutTest::make_work(97, 83, 0.25, 20.0);  // 24 x 20.5 mm
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> dent(14.0, 20.0);
  for (int i = 0; i < 97 * 83; i += 3) WorkModel.heights[i] = float(dent(rng));
  if (checks) {
    CheckModes.arbor = 3;
    CheckModes.rapid = 1;
    CheckModes.edge_length = 2;
    ControllerDef.check_radius_offset[3] = 1;
    DefineSettings.tool_clearance_mode = 1;
  }
  ToolRecord t = ball(6);
  t.edge_length = 2.5f;
  CutTest::use_tool(t, length(2, {12, 5, 2, 0, 0, 8}),
                    arbor(0, {16}, {10}));
  ToolTable.limits[1].kind = checks ? 1 : 0;  // volume summed
  DefineSettings.cut_thread_slices = slices;
  CutWorkerPool.cut_threads = slices > 0 ? slices - 1 : 0;
  CutWorkerPool.min_slice_nodes = 0;
  CutWorkerPool.layout_seed = layout_seed;
  EXPECT_EQ(alloc_worker_arrays(), 1);
  const WorkModelRecord& w = WorkModel;
  set_cut_grid(w.heights, w.cells, w.line_numbers, w.nx, w.ny, w.last_col, w.last_row,
               w.pitch_squared);
  start_cut_workers();
  EXPECT_EQ(CutWorkerPool.active_slices, slices);
  EXPECT_TRUE(CutWorkerPool.cut_handles.empty());  // the threads start with the first split

  PathOutcome out;
  double x = 4, y = 4, z = 17;
  int line = 0;
  auto step = [&](double sx, double sy, double sz, int motion, int interfering) {
    NcModalState.motion = motion;
    CutterCompState.radius_interference = interfering;
    NcSourceState.move_line = ++line;
    x += sx;
    y += sy;
    z += sz;
    CutTest::cut(x, y, z, sx, sy, sz);
    const CutStepResultRecord& r = CutStepResult;
    const InterferencePointRecord& ip = InterferencePoint;
    out.steps.push_back({r.touched, r.contact, r.cut_direction, r.arbor_hit, r.side_hit,
                         r.edge_hit, r.chip_hit, r.attachment_hit, r.removed_volume,
                         r.lowered_nodes, ip.tool, ip.nearest_distance, ip.nearest_depth,
                         ip.farthest_distance, ip.farthest_depth});
  };
  step(0, 0, -1.5, 1, 0);                                 // plunge
  for (int i = 0; i < 24; ++i) step(0.25, 0, 0, 1, 0);    // +X
  for (int i = 0; i < 12; ++i) step(0.2, 0.15, 0, 1, i % 4 == 0);  // diagonal, PENKI
  for (int i = 0; i < 10; ++i) step(0, 0.5, 0, 1, 0);     // +Y
  for (int i = 0; i < 6; ++i) step(0.25, 0, 0, 0, 0);     // a rapid through material
  for (int i = 0; i < 4; ++i) step(-0.25, 0, 0, 0, 0);    // back in its groove: contact only
  step(0, 0, -2, 1, 0);                                   // plunge deeper: the holder hits
  for (int i = 0; i < 16; ++i) step(-0.5, 0, 0, 1, 0);    // -X
  for (int i = 0; i < 8; ++i) step(0, -0.75, 0, 1, 0);    // -Y
  EXPECT_EQ(int(CutWorkerPool.cut_handles.size()), slices > 1 ? slices - 1 : 0);
  stop_cut_workers();

  const size_t n = size_t(w.node_count);
  out.heights.assign(w.heights, w.heights + n);
  out.cells.assign(w.cells, w.cells + n);
  out.lines.assign(w.line_numbers, w.line_numbers + n);
  out.paint_state = w.paint_state;
  out.state = w.state;
  return out;
}

TEST_F(CutWorkersTest, EveryThreadCountGivesTheSameCut) {
  for (bool checks : {true, false}) {
    SCOPED_TRACE(checks ? "every test on" : "plain cuts");
    reset_cut_records();
    ASSERT_EQ(alloc_tool_table(), 1);
    AppState.batch_mode = 1;
    const PathOutcome one = run_path(0, checks);
    int hits = 0, contacts = 0, touched = 0;
    for (const auto& s : one.steps) {
      hits += s.arbor + s.side + s.edge;
      contacts += s.contact > 0;
      touched += s.touched;
    }
    if (checks) {  // the path exercises the tests it is meant to
      ASSERT_GT(hits, 0);
      ASSERT_GT(contacts, 0);
      EXPECT_EQ(one.paint_state, 2);
    }
    ASSERT_GT(touched, 40);
    // Equal ends, then random ends (empty slices among them) on 7 and 16 slices.
    const struct {
      int slices;
      uint32_t seed;
    } layouts[] = {{1, 0}, {2, 0}, {4, 0}, {7, 0}, {16, 0}, {7, 11}, {7, 12}, {16, 13}, {16, 14}};
    for (const auto& layout : layouts) {
      SCOPED_TRACE(testing::Message() << "threadnc " << layout.slices << " seed " << layout.seed);
      reset_cut_records();
      ASSERT_EQ(alloc_tool_table(), 1);
      AppState.batch_mode = 1;
      const PathOutcome many = run_path(layout.slices, checks, layout.seed);
      EXPECT_TRUE(many.heights == one.heights);  // bit for bit
      size_t first_cell = 0;
      while (first_cell < one.cells.size() && many.cells[first_cell] == one.cells[first_cell]) ++first_cell;
      EXPECT_EQ(first_cell, one.cells.size()) << "first differing cell (bit 0 included)";
      EXPECT_TRUE(many.lines == one.lines);
      EXPECT_EQ(many.paint_state, one.paint_state);
      EXPECT_EQ(many.state, one.state);
      ASSERT_EQ(many.steps.size(), one.steps.size());
      for (size_t i = 0; i < one.steps.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "step " << i);
        const auto &a = one.steps[i], &b = many.steps[i];
        EXPECT_EQ(b.touched, a.touched);
        EXPECT_EQ(b.contact, a.contact);
        EXPECT_EQ(b.direction, a.direction);
        EXPECT_EQ(b.arbor, a.arbor);
        EXPECT_EQ(b.side, a.side);
        EXPECT_EQ(b.edge, a.edge);
        EXPECT_EQ(b.chip, a.chip);
        EXPECT_EQ(b.attachment, a.attachment);
        EXPECT_EQ(b.lowered, a.lowered);
        EXPECT_NEAR(b.volume, a.volume, 1e-9 * std::max(1.0, std::fabs(a.volume)));
        EXPECT_EQ(b.tool, a.tool);
        EXPECT_EQ(b.nearest, a.nearest);
        EXPECT_EQ(b.nearest_depth, a.nearest_depth);
        EXPECT_EQ(b.farthest, a.farthest);
        EXPECT_EQ(b.farthest_depth, a.farthest_depth);
      }
    }
  }
}

TEST_F(CutWorkersTest, MarksAcrossABandBoundaryAreAppliedAfterTheJoin) {
  // An edge overrun on row 10, the last row of band 0 (rows 5 to 15 in two bands), marks
  // row 11 of band 1 too. A single pass cuts row 11 after the mark and clears the mark of
  // a node it cuts; with bands the mark arrives after the join and is dropped there too.
  for (int slices : {0, 2}) {
    SCOPED_TRACE(slices);
    reset_cut_records();
    ASSERT_EQ(alloc_tool_table(), 1);
    AppState.batch_mode = 1;
    make_work(41, 23, 1.0, 12.0);
    use_tool(tool(2, 10, 0, 0, 0, 5));
    CheckModes.edge_length = 2;
    use_slices(slices);
    start_cut_workers();
    height(25, 10) = 15.5f;
    cut(20, 10, 10);
    EXPECT_EQ(CutStepResult.edge_hit, 1);
    EXPECT_EQ(cell(24, 11) & 1, 0);  // cut after the mark
    EXPECT_EQ(cell(25, 11) & 1, 1);               // out of reach: marked either way
    EXPECT_EQ(cell(24, 9) & 1, 1);
    // Once the rest is cut, the same overrun marks the whole 3 x 3 either way.
    height(25, 10) = 15.5f;
    cut(20, 10, 10);
    for (int r = 9; r <= 11; ++r)
      for (int c = 24; c <= 26; ++c) EXPECT_EQ(cell(c, r) & 1, 1) << c << "," << r;
    stop_cut_workers();
    // A wider grid for the same pool: the marks of its far columns still have room (the
    // pool's mark rows are sized for the widest grid cut so far).
    make_work(401, 23, 1.0, 12.0);
    use_tool(tool(2, 10, 0, 0, 0, 5));
    start_cut_workers();
    height(385, 10) = 15.5f;
    cut(380, 10, 10);
    EXPECT_EQ(CutStepResult.edge_hit, 1);
    EXPECT_EQ(cell(384, 11) & 1, 0);
    EXPECT_EQ(cell(385, 11) & 1, 1);
    EXPECT_EQ(cell(384, 9) & 1, 1);
    // (A mark past a row's room would land in other memory and still read back.)
    for (const auto* slots : {&CutWorkerPool.slots, &CutWorkerPool.chunks})
      for (const WorkerSlot& s : *slots) {
        EXPECT_GE(s.marks.before.size(), size_t(WorkModel.nx));
        EXPECT_GE(s.marks.after.size(), size_t(WorkModel.nx));
      }
    stop_cut_workers();
  }
}

TEST_F(CutWorkersTest, MergeRulesOnHandMadeBands) {
  RequiredLengthFile.values = {1, 1, 1, 0, 0, 2, 0.5};
  CutStepResult = {};
  InterferencePoint.nearest_distance = 1.0e5;
  InterferencePoint.farthest_distance = 0;
  ToolPosition = {1, 2, 3};
  CurrentTool.number = 4;
  build_cut_context();  // the required lengths, the tool position and the view's sink
  WorkerSlot a, b, c, empty;
  for (WorkerSlot* s : {&a, &b, &c, &empty}) s->results.required = RequiredLengthFile.values;
  a.results.required = {1, 3, 1, 0, 0, 4, 0.7};
  a.results.cut_direction = 2;
  a.results.own = {1, 2.0, 0.1, 3.0, 0.2};
  a.results.after_contact = {1, 0.1, 9.0, 9.0, 9.0};  // not used: no band before had contact
  a.results.removed_volume = 1.5;
  a.results.dirty = {100, 50, 10, 20};
  b.results.required = {1, 2, 1, 0.3, 0, -1, 0.9};  // no neck length suffices
  b.results.cut_direction = 3;
  b.results.contact = 1;
  b.results.own = {1, 1.5, 0.3, 2.5, 0.4};
  b.results.side_hit = 1;
  b.results.removed_volume = 0.25;
  b.results.dirty = {120, 40, 30, 5};
  c.results.required = {2, 1, 1, 0, 0, 6, 0.95};  // larger, but values[5] stays -1
  c.results.contact = 2;
  c.results.own = {0, 1.0e5, 0, 0, 0};
  c.results.after_contact = {1, 0.8, 0.5, 4.0, 0.6};  // band b had contact before it
  c.results.watch_hit = 1;
  c.results.painted = 1;
  int contact_before = 0;
  CutGridRefRecord grid;
  for (WorkerSlot* s : {&a, &b, &c, &empty}) merge_slice_results(*s, grid, contact_before);

  const CutStepResultRecord& r = CutStepResult;
  EXPECT_EQ(r.cut_direction, 0);  // 2 then 3, the empty band's -1 changes nothing
  EXPECT_EQ(r.contact, 2);        // the last band that set it
  EXPECT_EQ(r.side_hit, 1);
  EXPECT_DOUBLE_EQ(r.removed_volume, 1.75);
  const auto& v = RequiredLengthFile.values;
  EXPECT_EQ(v[0], 2);
  EXPECT_EQ(v[1], 3);
  EXPECT_EQ(v[3], 0.3);
  EXPECT_EQ(v[5], -1);
  EXPECT_EQ(v[6], 0.9);  // from the band that reached -1
  const InterferencePointRecord& ip = InterferencePoint;
  EXPECT_EQ(ip.nearest_distance, 0.8);
  EXPECT_EQ(ip.nearest_depth, 0.5);
  EXPECT_EQ(ip.farthest_distance, 4.0);
  EXPECT_EQ(ip.farthest_depth, 0.6);
  EXPECT_EQ(ip.tool, 4);
  EXPECT_EQ(ip.position, ToolPosition);
  EXPECT_EQ(DirtyRect.max_x, 120);
  EXPECT_EQ(DirtyRect.max_y, 50);
  EXPECT_EQ(DirtyRect.min_x, 10);
  EXPECT_EQ(DirtyRect.min_y, 5);
  EXPECT_EQ(WatchNode.hit, 1);
  EXPECT_EQ(WorkModel.paint_state, 2);

  // Without an earlier contact a band's own extremes count, ties to the first band.
  InterferencePoint = {};
  contact_before = 0;
  WorkerSlot d = a, e = a;
  e.results.own.nearest_depth = 7.0;
  merge_slice_results(d, grid, contact_before);
  merge_slice_results(e, grid, contact_before);
  EXPECT_EQ(InterferencePoint.nearest_distance, 2.0);
  EXPECT_EQ(InterferencePoint.nearest_depth, 0.1);
  // values[5] and [6] from the band with the largest length.
  RequiredLengthFile.values = {0, 0, 0, 0, 0, 2, 0.5};
  WorkerSlot f, g;
  f.results.required = {0, 0, 0, 0, 0, 3, 0.6};
  g.results.required = {0, 0, 0, 0, 0, 5, 0.8};
  merge_slice_results(g, grid, contact_before);
  merge_slice_results(f, grid, contact_before);
  EXPECT_EQ(RequiredLengthFile.values[5], 5);
  EXPECT_EQ(RequiredLengthFile.values[6], 0.8);
}

TEST_F(CutWorkersTest, PoolStartsParksAndStops) {
  make_work(41, 23, 1.0, 12.0);
  use_tool(tool(2, 10, 0));
  use_slices(4);
  start_cut_workers();
  ASSERT_EQ(CutWorkerPool.active_slices, 4);
  // No thread before the first cut that is split.
  EXPECT_TRUE(CutWorkerPool.cut_handles.empty());
  cut(20, 10, 10);
  EXPECT_EQ(height(20, 10), 10.0f);
  ASSERT_EQ(CutWorkerPool.cut_handles.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(CutWorkerPool.slots[size_t(i)].threaded, 1);
    EXPECT_EQ(CutWorkerPool.slots[size_t(i)].state.load(), 0);  // parked
  }
  EXPECT_EQ(CutWorkerPool.slots[3].threaded, 0);
  EXPECT_EQ(CutWorkerPool.slots[0].first_row, 5);
  EXPECT_EQ(CutWorkerPool.slots[3].last_row, 15);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(CutWorkerPool.slots[size_t(i)].state.load(), 0);
  start_cut_workers();  // already running: nothing more
  EXPECT_EQ(CutWorkerPool.cut_handles.size(), 3u);
  stop_cut_workers();
  EXPECT_TRUE(CutWorkerPool.cut_handles.empty());
  EXPECT_EQ(CutWorkerPool.active_slices, 0);
  stop_cut_workers();  // twice in a row
  EXPECT_EQ(alloc_worker_arrays(), 1);
  start_cut_workers();  // a second run
  EXPECT_TRUE(CutWorkerPool.cut_handles.empty());
  cut(20, 10, 9);
  EXPECT_EQ(height(20, 10), 9.0f);
  EXPECT_EQ(CutWorkerPool.cut_handles.size(), 3u);
  EXPECT_EQ(alloc_worker_arrays(), 0);  // not while workers run
  stop_cut_workers();
  stop_cut_workers();

  // One slice: no worker, the calling thread cuts through slot 0.
  use_slices(1);
  start_cut_workers();
  EXPECT_TRUE(CutWorkerPool.cut_handles.empty());
  EXPECT_EQ(CutWorkerPool.active_slices, 1);
  cut(20, 10, 8);
  EXPECT_EQ(height(20, 10), 8.0f);
  EXPECT_EQ(CutWorkerPool.slots[0].last_row, 15);
  DefineSettings.cut_thread_slices = 0;
  EXPECT_EQ(alloc_worker_arrays(), 0);  // not under a standing pool, even without threads
  stop_cut_workers();
  // None ("NO"), and a fast run: the inline slot.
  use_slices(0);
  start_cut_workers();
  EXPECT_EQ(CutWorkerPool.active_slices, 0);
  cut(20, 10, 7);
  EXPECT_EQ(CutWorkerPool.inline_slot.last_row, 15);
  EXPECT_EQ(height(20, 10), 7.0f);
  free_worker_arrays();
}

// With the pool's own break-even (the tests above split every cut), a split is taken only
// where each slice gets its share: a stretch of small cuts is not offered, and declined
// when it is handed over anyway; one whose cuts hold a few bands' worth is cut together
// (and undone here: its rows come back as they were); a cut large enough to split on its
// own is split, not stretched; small cuts start no worker.
TEST_F(CutWorkersTest, SplitsAndStretchesOnlyWhereEverySliceGetsItsShare) {
  struct Case {
    const char* name;
    float diameter;
    double pitch;
    bool offered, together, split;
  };
  const Case cases[] = {
      {"flat D1 at 0.1 mm: 121 nodes a cut", 1, 0.1, false, false, false},
      {"flat D1 at 0.02 mm: 2601 nodes a cut", 1, 0.02, true, true, false},
      {"flat D20 at 0.1 mm: 40401 nodes a cut", 20, 0.1, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = int(std::lround(30.0 / c.pitch)) + 1;  // 30 x 30 mm
    make_work(n, n, c.pitch, 10.0);
    use_tool(tool(2, c.diameter, 0));
    DefineSettings.cut_thread_slices = 8;
    CutWorkerPool.cut_threads = 7;
    CutWorkerPool.min_slice_nodes = CutWorkerPoolRecord{}.min_slice_nodes;
    ASSERT_EQ(alloc_worker_arrays(), 1);
    const WorkModelRecord& w = WorkModel;
    set_cut_grid(w.heights, w.cells, w.line_numbers, w.nx, w.ny, w.last_col, w.last_row,
                 w.pitch_squared);
    start_cut_workers();
    cut(15, 15, 9.5);
    EXPECT_EQ(sub_steps_cut_together() > 0, c.offered);
    // The next 128 sub-steps along X handed over.
    std::vector<SubStepCut> steps(128);
    for (int j = 0; j < 128; ++j) {
      SubStepCut& st = steps[size_t(j)];
      st.relative_position = st.tool_position = {15 + (j + 1) * c.pitch, 15, 9.5};
      st.previous_point = {15 + j * c.pitch, 15, 9.5};
      st.step_x = c.pitch;
    }
    const std::vector<float> before(w.heights, w.heights + w.node_count);
    EXPECT_EQ(cut_sub_steps_together(steps.data(), 128, w.heights, w.cells, w.line_numbers,
                                     w.nx, w.ny, w.last_col, w.last_row, w.pitch,
                                     w.pitch_squared, 3),
              c.together ? 128 : 0);
    end_sub_step_cuts(0);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), w.heights));
    EXPECT_EQ(!CutWorkerPool.cut_handles.empty(), c.split || c.together);
    stop_cut_workers();
  }
  // A line of small cuts: no worker.
  make_work(301, 301, 0.1, 10.0);
  use_tool(tool(2, 1, 0));
  ASSERT_EQ(alloc_worker_arrays(), 1);
  start_cut_workers();
  for (int j = 0; j <= 20; ++j) cut(15 + j * 0.1, 15, 9.5, j ? 0.1 : 0, 0, 0);
  EXPECT_EQ(height(170, 150), 9.5f);
  EXPECT_TRUE(CutWorkerPool.cut_handles.empty());
  stop_cut_workers();
}

TEST_F(CutWorkersTest, AWorkerThatCannotStartLeavesTheCutsInline) {
  make_work(41, 23, 1.0, 12.0);
  use_tool(tool(2, 10, 0));
  std::FILE* log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  LogFile.stream = log;
  use_slices(4);
  threads_inject_start_failure(2);  // the second worker is refused
  start_cut_workers();
  EXPECT_EQ(CutWorkerPool.active_slices, 4);
  cut(20, 10, 10);  // the first split cut starts the threads
  LogFile.stream = nullptr;
  EXPECT_EQ(CutWorkerPool.active_slices, 0);
  EXPECT_TRUE(CutWorkerPool.cut_handles.empty());
  for (const WorkerSlot& s : CutWorkerPool.slots) EXPECT_EQ(s.threaded, 0);
  EXPECT_EQ(height(20, 10), 10.0f);
  EXPECT_EQ(CutWorkerPool.inline_slot.last_row, 15);
  cut(20, 10, 9);  // and the next cuts inline too
  EXPECT_EQ(height(20, 10), 9.0f);
  std::rewind(log);
  char text[256] = {};
  const size_t n = std::fread(text, 1, sizeof text - 1, log);
  std::fclose(log);
  EXPECT_NE(std::string(text, n).find("could not be started"), std::string::npos);
  stop_cut_workers();
}

TEST_F(CutWorkersTest, IdealProcessorIsOnlyRecordedWhenItExists) {
  set_ideal_processor_hint(-1);
  set_main_thread_ideal_processor(1, 0);
  EXPECT_EQ(ideal_processor_hint(), -1);
  set_main_thread_ideal_processor(4, 4);
  EXPECT_EQ(ideal_processor_hint(), -1);
  set_main_thread_ideal_processor(4, 2);
  EXPECT_EQ(ideal_processor_hint(), 2);
  set_ideal_processor_hint(-1);
}

}  // namespace

namespace {

// The screen cache and the changed rectangle of a short path cut outside batch mode, with
// the view's real projection running on every band's thread.
struct ProjectedCut {
  std::vector<int16_t> screen;
  std::vector<std::array<int32_t, 4>> dirty;
};

ProjectedCut cut_projected(int slices) {
  reset_cut_records();
  EXPECT_EQ(alloc_tool_table(), 1);
  AppState.batch_mode = 0;
  DefineSettings.perspective = 1;
  ViewState.turn = 315.0;
  ViewState.tilt = 45.0;
  ViewState.cos_turn = std::cos(315.0 * 0.0174532925199433);
  ViewState.sin_turn = std::sin(315.0 * 0.0174532925199433);
  ViewState.cos_tilt = std::cos(-45.0 * 0.0174532925199433);
  ViewState.neg_sin_tilt = std::sin(-45.0 * 0.0174532925199433);
  ViewState.scale = 9.0;
  ViewState.center = {12.0, 10.0, 15.0};
  ViewState.eye_distance = 300.0;
  ViewSurface.center = {400.5, 300.5};
  CutTest::make_work(97, 83, 0.25, 20.0);
  CutTest::use_tool(ball(6), length(2, {12, 5, 2, 0, 0, 8}), arbor(0, {16}, {10}));
  DefineSettings.cut_thread_slices = slices;
  CutWorkerPool.cut_threads = slices > 0 ? slices - 1 : 0;
  EXPECT_EQ(alloc_worker_arrays(), 1);
  const WorkModelRecord& w = WorkModel;
  set_cut_grid(w.heights, w.cells, w.line_numbers, w.nx, w.ny, w.last_col, w.last_row,
               w.pitch_squared);
  start_cut_workers();
  ProjectedCut out;
  double x = 4, y = 5, z = 18;
  for (int i = 0; i < 30; ++i) {
    const double sx = i == 0 ? 0 : 0.5, sz = i == 0 ? -1 : 0;
    x += sx, z += sz;
    CutTest::cut(x, y, z, sx, 0, sz, kRunReal, 1);
    out.dirty.push_back({DirtyRect.min_x, DirtyRect.min_y, DirtyRect.max_x, DirtyRect.max_y});
  }
  stop_cut_workers();
  out.screen = NodeScreenCache.entries;
  return out;
}

TEST_F(CutWorkersTest, BandsReprojectTheirNodesAsOneBandDoes) {
  const ProjectedCut one = cut_projected(0);
  ASSERT_GT(one.dirty.back()[2], one.dirty.back()[0]);  // the path moved the screen points
  for (int slices : {2, 4}) {
    const ProjectedCut many = cut_projected(slices);
    EXPECT_TRUE(many.screen == one.screen) << slices;
    EXPECT_TRUE(many.dirty == one.dirty) << slices;
  }
}

}  // namespace

// Shared set-up of the cutting tests: every record the kernels read or write at its reset
// state, a work of nx by ny nodes, a tool in pocket 1, and a cut at a tip position given
// in grid coordinates (origin, offsets and shift 0, so program and grid coordinates agree).
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "config/tool_table.h"
#include "engine/cut_position.h"
#include "engine/cut_workers.h"
#include "engine/tool_profile.h"
#include "engine/work_grid.h"
#include "records/app.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/nc.h"
#include "records/run.h"
#include "engine/engine_records.h"
#include "run/cut_context.h"

inline void reset_cut_records() {
  stop_cut_workers();
  reset_engine_records();
  NcModalState.motion = kMotionLine;
  NcModalState.feed = 1000.0;
}

struct CutTest : ::testing::Test {
  void SetUp() override {
    reset_cut_records();
    ASSERT_EQ(alloc_tool_table(), 1);
    AppState.batch_mode = 1;
  }
  void TearDown() override { reset_cut_records(); }

  // A flat work at `top`; node (0, 0) at the origin; cells and line numbers cleared.
  static void make_work(int nx, int ny, double pitch, double top) {
    set_grid_geometry(nx, ny, pitch);
    WorkModel.top_z = top;
    WorkModel.bottom_z = top - 100.0;
    ASSERT_EQ(alloc_work_grid(1), 1);
    WorkModel.allocated = 1;
    const size_t n = size_t(nx) * size_t(ny);
    std::fill_n(WorkModel.heights, n, float(top));
    std::fill_n(WorkModel.cells, n, uint8_t(0));
    if (WorkModel.line_numbers) std::fill_n(WorkModel.line_numbers, n, 0);
    WorkModel.state = 1;
  }

  // Makes the tool current in pocket 1 (after the work, so the check radii see its pitch).
  static void use_tool(const ToolRecord& t, const ToolLength& l = {}, const ArborRecord& a = {},
                       int pen = 3) {
    ToolTable.tools[1] = t;
    ToolTable.lengths[1] = l;
    ToolTable.arbors[1] = a;
    ToolTable.pens[1] = pen;
    set_current_tool(1, 0, 0.0);
    CurrentTool.number = 1;
  }

  // Cuts with the tip at (x, y, z) after the step (sx, sy, sz).
  static void cut(double x, double y, double z, double sx = 0, double sy = 0, double sz = 0,
                  int run_mode = kRunResult, int sub_step = 1) {
    SubStepState.previous_point = {x - sx, y - sy, z - sz};
    ToolPosition = {x, y, z};
    SubStepState.relative_position = {x, y, z};
    SubStepState.step_vector = {sx, sy, sz};
    build_cut_context();  // the records above the engine, as a run hands them over
    const WorkModelRecord& w = WorkModel;
    cut_at_tool_position(w.heights, w.cells, w.line_numbers, w.nx, w.ny, w.last_col, w.last_row,
                         w.pitch, w.pitch_squared, run_mode, sub_step, sx, sy, sz);
  }

  static int64_t at(int c, int r) { return int64_t(r) * WorkModel.nx + c; }
  static float& height(int c, int r) { return WorkModel.heights[at(c, r)]; }
  static uint8_t& cell(int c, int r) { return WorkModel.cells[at(c, r)]; }
};

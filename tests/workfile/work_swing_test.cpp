// The axis swing of work-model and STL files and the resampling of height grids.
#include <cmath>
#include <filesystem>

#include "workfile/stl_fixture.h"
#include "workfile/work_file_fixture.h"
#include "support/run_program.h"
#include "engine/geometry.h"
#include "run/outbound.h"
#include "records/config_settings.h"
#include "workfile/work_swing.h"

namespace {

// A copy of the work's geometry and heights. The heights are copied out of the grid, so an image
// stays usable after the next load or make_work replaces the work.
struct Image {
  int nx, ny;
  double ox, oy, bottom, top, max_x, max_y;
  std::vector<float> h;
};
// Reads node_count heights, so a work must be allocated when this is called.
Image image_of() {
  const WorkModelRecord& w = WorkModel;
  return {w.nx, w.ny, w.origin_x, w.origin_y, w.bottom_z, w.top_z, w.max_x, w.max_y,
          std::vector<float>(w.heights, w.heights + w.node_count)};
}

// save_block and swing_load both go through the global WorkModel, so each replaces the work in
// memory. Take an image_of() first if the earlier state is needed for a comparison.
struct SwingTest : WorkFileTest {
  // Saves the work as name, then loads it back turned.
  int swing_load(const std::string& name, int axis, double degrees,
                 std::array<double, 3> centre = {0, 0, 0}) {
    // The reset comes before the rotary settings so that it cannot undo them.
    reset_work_file_records();
    OpenDialogMode.rotary = 1;
    RotarySettings.axis = axis;
    for (int i = 0; i < 3; ++i) RotarySettings.centre[i] = centre[size_t(i)];
    set_swing_angle(degrees);
    // Cleared right before the load, so the count returned below covers the messages of this load
    // alone.
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    // The return value is not used: these tests expect 0 from a refused load as well as from a
    // good one. The number of message boxes tells them apart.
    command_line_load(dir.file(name));
    return int(SideEffects.boxes.size());
  }
  // Returns void because ASSERT_EQ needs that. A failed assertion leaves this helper only, not the
  // test that called it.
  void save_block(const std::string& name, int nx, int ny, double bottom,
                  const std::function<float(int)>& h, double pitch = 1.0) {
    make_work(nx, ny, pitch, 0, 0, bottom, h);
    ASSERT_EQ(write_dmf(dir.file(name)), 1);
  }
};

TEST_F(SwingTest, ZeroDegreesReproducesTheWork) {
  // The pattern differs between neighbours (the first row is 0, 2, 4, 0.5, 2.5, 4.5, 1), so a
  // shifted or mirrored grid shows. Multiples of 0.5 are exact in a float, which allows the zero
  // tolerance below.
  save_block("w.dmf", 7, 5, -1.0, [](int k) { return float((k * 37) % 11) * 0.5f; });
  const Image before = image_of();
  for (int axis : {0, 1}) {
    for (std::array<double, 3> centre : {std::array<double, 3>{0, 0, 0}, {3, 4, 5}}) {
      SCOPED_TRACE(axis * 10 + int(centre[0]));
      ASSERT_EQ(swing_load("w.dmf", axis, 0.0, centre), 0);
      const Image a = image_of();
      // Turning about the origin by 0 degrees must give back the same bits. Another centre is
      // subtracted and added again, which may round, so 1e-6 is allowed.
      const double tol = centre[0] == 0 ? 0.0 : 1e-6;
      EXPECT_EQ(a.nx, before.nx);
      EXPECT_EQ(a.ny, before.ny);
      EXPECT_NEAR(a.ox, before.ox, tol);
      EXPECT_NEAR(a.oy, before.oy, tol);
      EXPECT_NEAR(a.bottom, before.bottom, tol);
      EXPECT_NEAR(a.top, before.top, tol);
      EXPECT_NEAR(a.max_x, before.max_x, tol);
      ASSERT_EQ(a.h.size(), before.h.size());
      for (size_t k = 0; k < a.h.size(); ++k) EXPECT_NEAR(a.h[k], before.h[k], tol) << k;
    }
  }
}

// The block spans 10 x 20 and is 5 thick. A quarter turn about Y swaps its X extent with its
// thickness: 5 / 1 + 1 = 6 nodes in X, still 21 in Y, and a height of 10 from -10 up to 0.
void expect_block_turned() {
  const Image a = image_of();
  EXPECT_EQ(a.nx, 6);
  EXPECT_EQ(a.ny, 21);
  EXPECT_NEAR(a.top, 0.0, 1e-9);
  EXPECT_NEAR(a.bottom, -10.0, 1e-9);
  for (float h : a.h) EXPECT_NEAR(h, 0.0, 1e-6);
  EXPECT_EQ(WorkModel.state, 2);
}

TEST_F(SwingTest, NinetyDegreesAboutYTurnsTheBlock) {
  save_block("block.dmf", 11, 21, 0.0, [](int) { return 5.0f; });
  ASSERT_EQ(swing_load("block.dmf", 1, 90.0), 0);
  expect_block_turned();

  // A uniform (uncut) file turns as the full grid of the same heights, here about X.
  make_work(11, 21, 1.0, 0, 0, 0.0, [](int) { return 5.0f; }, nullptr, nullptr, 1);
  ASSERT_EQ(write_dmf(dir.file("uniform.dmf")), 1);
  make_work(11, 21, 1.0, 0, 0, 0.0, [](int) { return 5.0f; });
  ASSERT_EQ(write_dmf(dir.file("full.dmf")), 1);
  ASSERT_EQ(swing_load("uniform.dmf", 0, 30.0), 0);
  // Copied before the second load replaces the work.
  const Image u = image_of();
  ASSERT_EQ(swing_load("full.dmf", 0, 30.0), 0);
  const Image f = image_of();
  // Compared bit for bit: both files describe the same heights, so the same turn has to give
  // identical floats.
  EXPECT_EQ(u.h, f.h);
  EXPECT_EQ(u.ny, f.ny);
}

// A uniform file claims every node's height in a few bytes: 30000 x 30000 nodes (3.6 GB of
// heights) 1 mm thick, turned about X into a grid of 30000 x 2 nodes. Under "MEMORY LIMIT"
// the heights are refused before they are taken, with the old work kept; a file that fits
// still turns under the same limit.
TEST_F(SwingTest, HeightsBeyondTheMemoryCeilingAreRefusedBeforeTheWorkChanges) {
  make_work(4, 3, 1.0, 0, 0, -1.0, [](int) { return 0.0f; }, nullptr, nullptr, 1);
  ASSERT_EQ(write_dmf(dir.file("thin.dmf")), 1);
  std::string uniform = read_file_bytes(dir.file("thin.dmf"));
  ASSERT_EQ(field<int32_t>(uniform, 152), 1);  // one value for every node
  // Only the two node counts are changed. The file stays as short as before, because its single
  // stored height stands for all nodes.
  put_field<int32_t>(uniform, 112, 30000);
  put_field<int32_t>(uniform, 116, 30000);
  dir.write("huge.dmf", uniform);
  save_block("block.dmf", 11, 21, 0.0, [](int) { return 5.0f; });

  DefineSettings.memory_limit_mb = 1024;
  // The old work has its own size, origin and sloping heights, so a partial overwrite by the
  // refused load would show in the comparison.
  make_work(5, 4, 1.0, 3, 4, -2.0, [](int i) { return float(i) * 0.5f; });
  const Image before = image_of();
  // Set by hand because swing_load starts with a reset of the records, and here the old work must
  // still be in place when the load is refused.
  OpenDialogMode.rotary = 1;
  RotarySettings.axis = 0;
  set_swing_angle(90.0);
  side_effects_reset();
  SideEffects.boxes_to_stderr = false;
  // The turned grid would be small, so it is the 3.6 GB of source heights that exceeds the 1024 MB
  // limit.
  EXPECT_EQ(command_line_load(dir.file("huge.dmf")), 0);
  ASSERT_EQ(SideEffects.boxes.size(), 1u);
  EXPECT_EQ(SideEffects.boxes[0].text, "Memory over! Try again!");
  EXPECT_EQ(SideEffects.boxes[0].caption, "Work Size");
  const Image after = image_of();
  EXPECT_EQ(after.nx, before.nx);
  EXPECT_EQ(after.ny, before.ny);
  EXPECT_EQ(after.ox, before.ox);
  EXPECT_EQ(after.h, before.h);

  EXPECT_EQ(swing_load("block.dmf", 1, 90.0), 0);
  expect_block_turned();
  DefineSettings.memory_limit_mb = 0;
}

TEST_F(SwingTest, SmallTurnOfAStepMakesNoSpike) {
  // 10 mm down at x = 5: the left half at 10, the right at 0, bottom -5.
  save_block("step.dmf", 11, 3, -5.0, [](int k) { return k % 11 <= 5 ? 10.0f : 0.0f; });
  // The cell between x = 5 and x = 6 falls 10 mm over 1 mm, about 84 degrees steep. Heights
  // interpolated on such a face must still stay within the top of the turned work.
  ASSERT_EQ(swing_load("step.dmf", 1, 1.0), 0);
  const Image a = image_of();
  for (float h : a.h) EXPECT_LE(h, a.top + 1e-6);
}

TEST_F(SwingTest, StlSwingsInsideTheReader) {
  DefineSettings.work_pitch_auto = 0;
  DefineSettings.work_pitch = 1.0;
  dir.write("b.stl", stl_text(box_tris(0, 0, 0, 10, 4, 2)));
  reset_work_file_records();
  // Set again because the reset above comes after the first setting.
  DefineSettings.work_pitch = 1.0;
  OpenDialogMode.rotary = 1;
  RotarySettings.axis = 2;
  set_swing_angle(90.0);
  command_line_load(dir.file("b.stl"));
  // Turned a quarter about Z, the 10 x 4 box covers x from -4 to 0 and y from 0 to 10, which is 5
  // x 11 nodes at pitch 1.
  EXPECT_EQ(WorkModel.nx, 5);
  EXPECT_EQ(WorkModel.ny, 11);
  EXPECT_NEAR(WorkModel.origin_x, -4.0, 1e-9);
  EXPECT_NEAR(WorkModel.top_z, 2.0, 1e-9);
  // Row 5, column 2 is the point x = -2, y = 5, in the middle of the box's top face.
  EXPECT_EQ(WorkModel.heights[5 * 5 + 2], 2.0f);
}

TEST_F(SwingTest, CurrentWorkSwingsThroughATemporaryFile) {
  make_work(11, 21, 1.0, 0, 0, 0.0, [](int) { return 5.0f; });
  RotarySettings.axis = 1;
  set_swing_angle(90.0);
  ASSERT_EQ(swing_current_work(), 1);
  expect_block_turned();
  EXPECT_FALSE(file_exists(temp_dmf_path()));

  // A failed write leaves the work unrotated and no file.
  make_work(11, 21, 1.0, 0, 0, 0.0, [](int) { return 5.0f; });
  const Image before = image_of();
  // Makes the write fail as on a full disk. The seam is reset right after the call so that later
  // file work is not affected.
  FileWriteSeam.fail_errno = ENOSPC;
  EXPECT_EQ(swing_current_work(), 0);
  files_reset_write_seam();
  const Image after = image_of();
  EXPECT_EQ(after.h, before.h);
  EXPECT_EQ(after.nx, before.nx);
  EXPECT_FALSE(file_exists(temp_dmf_path()));
}

TEST_F(SwingTest, CommandLineSwingSavesTheTurnedWork) {
  save_block("block.dmf", 11, 21, 0.0, [](int) { return 5.0f; });
  std::filesystem::copy_file(std::filesystem::path(QUARVE_SOURCE_DIR) / "examples/quarve.ini",
                             dir.file("t.ini"));
  // The program runs as its own process, so its result reaches the test only through out.dmf.
  const ProgramResult r = run_program(
      QUARVE_PROGRAM, {"-I", "t.ini", "-DY(0,0,90)", "block.dmf", "-O", "out.dmf"}, dir.path, 60);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Clears the rotary settings, since the saved work is already turned and must load as it is.
  reset_work_file_records();
  ASSERT_EQ(command_line_load(dir.file("out.dmf")), 0);
  expect_block_turned();
}

TEST_F(SwingTest, ResampleHeightGrid) {
  // Onto itself: bit-exact.
  std::vector<float> src(9 * 7);
  // Most of these products are not exact in binary, so equality shows that heights on matching
  // nodes pass through unchanged, even with the inexact pitch 0.7.
  for (size_t k = 0; k < src.size(); ++k) src[k] = float(k * 7 % 13) * 0.3f;
  const double o[2] = {1.5, -2.0};
  std::vector<float> out(src.size());
  resample_height_grid(9, 7, o, 0.7, src.data(), 9, 7, o, 0.7, out.data());
  EXPECT_EQ(out, src);

  // A plane from pitch 0.7 onto 0.25 over a larger target.
  auto plane = [](double x, double y) { return 0.3 * x - 0.2 * y + 5; };
  const int sx = 12, sy = 9;
  std::vector<float> p(size_t(sx * sy));
  for (int i = 0; i < sy; ++i)
    for (int j = 0; j < sx; ++j) p[size_t(i * sx + j)] = float(plane(o[0] + j * 0.7, o[1] + i * 0.7));
  // The target reaches past the source on all four sides: x runs from 0 to 9.75 against 1.5 to
  // 9.2, y from -3 to 4.25 against -2 to 3.6.
  const double t0[2] = {0.0, -3.0};
  const int tx = 40, ty = 30;
  std::vector<float> q(size_t(tx * ty));
  const int before = get_progress();
  resample_height_grid(sx, sy, o, 0.7, p.data(), tx, ty, t0, 0.25, q.data());
  int covered_rows = 0;
  for (int i = 0; i < ty; ++i) {
    const double y = t0[1] + i * 0.25;
    if (y >= o[1] && y <= o[1] + (sy - 1) * 0.7) ++covered_rows;
    for (int j = 0; j < tx; ++j) {
      const double x = t0[0] + j * 0.25;
      const bool inside = x >= o[0] && x <= o[0] + (sx - 1) * 0.7 && y >= o[1] &&
                          y <= o[1] + (sy - 1) * 0.7;
      if (inside) {
        EXPECT_NEAR(q[size_t(i * tx + j)], plane(x, y), 1e-5);
      } else {
        // Target nodes outside the source get this fixed value, not the nearest height.
        EXPECT_EQ(q[size_t(i * tx + j)], -100000.0f);
      }
    }
  }
  // Progress grows by a full row of tx for each target row that meets the source, including its
  // nodes outside in x. Rows 4 to 26 do, so it grows by 23 x 40 = 920.
  EXPECT_EQ(get_progress() - before, covered_rows * tx);

  // One raised corner: the two triangles of the cell.
  const float cell[4] = {0, 0, 0, 1};
  const double z[2] = {0, 0};
  float h[4];
  const double centre[2] = {0.5, 0.5}, three[2] = {0.75, 0.75};
  resample_height_grid(2, 2, z, 1.0, cell, 1, 1, centre, 1.0, h);
  EXPECT_EQ(h[0], 0.0f);
  resample_height_grid(2, 2, z, 1.0, cell, 1, 1, three, 1.0, h);
  EXPECT_EQ(h[0], 0.5f);
  // The last row and column are exact.
  const double last[2] = {1.0, 1.0};
  resample_height_grid(2, 2, z, 1.0, cell, 1, 1, last, 1.0, h);
  EXPECT_EQ(h[0], 1.0f);
}

}  // namespace

// make_path_move: the length offset on the machine-Z coordinate, the rotation levels (last
// first), the mirror with its arc swap, the G69 cancel, and the zeroing of tiny values.
#include "nc/path_move.h"
#include "records/config_defs.h"
#include "records/nc.h"

#include <cmath>

#include "nc/nc_fixture.h"

namespace {

struct PathMoves : NcTest {
  // One parsed block and its path move.
  static void move(const std::string& block) {
    parse(block);
    make_path_move();
  }
};

TEST_F(PathMoves, StartIsThePreviousEndAndTinyValuesBecomeZero) {
  PathMove.end = {1, 2, 3};
  NcMove.end = {3e-7, -4e-7, 5};
  make_path_move();
  expect_vec(PathMove.start, 1, 2, 3);
  EXPECT_EQ(NcMove.end, (Vec{0.0, 0.0, 5}));
  EXPECT_FALSE(std::signbit(NcMove.end[1]));
  EXPECT_EQ(PathMove.end, (Vec{0.0, 0.0, 5}));
}

TEST_F(PathMoves, LengthOffsetOnTheMachineZCoordinateOnly) {
  ToolOffsetMemory.h_geometry[1] = 100.0f;
  move("G43 H1 G02 X10. Y0 Z5. I5. J0 F100");
  expect_vec(NcMove.end, 10, 0, 5);
  expect_vec(PathMove.end, 10, 0, 105);
  expect_vec(PathMove.centre, 5, 0, 100);
  move("G44 H1 G01 Z5.");
  expect_vec(PathMove.end, 10, 0, -95);
  // The coordinate that drives the machine Z may be another one.
  reset_nc_records();
  AxisMapping.z_axis_index = 1;
  ToolOffsetMemory.h_geometry[1] = 100.0f;
  move("G43 H1 G01 X1. Y2. Z3. F100");
  expect_vec(PathMove.end, 1, 102, 3);
  move("G49 X1.");
  expect_vec(PathMove.end, 1, 2, 3);
}

TEST_F(PathMoves, RotationAboutAPointAndTheG68BlockItself) {
  move("G68 X10. Y0 R90.");
  expect_vec(PathMove.end, 0, 0, 0);  // the G68 block is not rotated
  move("G01 X20. Y0 F100");
  expect_vec(PathMove.end, 10, 10, 0);
  EXPECT_EQ(NcMove.end, (Vec{20, 0, 0}));  // the program position stays unrotated
  move("G03 X10. Y10. I-10. J0");
  // Program arc about (10, 0) from (20, 0) to (10, 10); turned: centre stays, end (0, 0).
  expect_vec(PathMove.end, 0, 0, 0);
  expect_vec(PathMove.centre, 10, 0, 0);
  expect_vec(NcMove.centre, 10, 0, 0);
  expect_vec(NcMove.start_dir, 0, 1, 0);  // (1, 0) turned by 90 degrees
  expect_vec(NcMove.plane_normal, 0, 0, 1);
  expect_vec(NcMove.arc_binormal, -1, 0, 0);  // (0, 0, 1) x (0, 1, 0)
}

TEST_F(PathMoves, RotationCentreIsScaled) {
  move("G51 X0 Y0 P2.");
  move("G68 X5. Y0 R180.");  // the centre (5, 0) scaled about (0, 0): (10, 0)
  move("G01 X0 Y0 F100");
  expect_vec(PathMove.end, 20, 0, 0);
}

TEST_F(PathMoves, TwoLevelsTheLastFirst) {
  CoordTransformStateRecord& t = CoordTransformState;
  t.rotation_state = 2;
  t.rotation_count = 2;
  t.rotation_axes[0] = t.rotation_axes[1] = {0, 1, 2};
  // Level 0: 90 degrees about (10, 0); level 1: 90 degrees about the origin.
  t.rotation_centres[0] = {10, 0, 0};
  t.rotation_centres[1] = {0, 0, 0};
  t.rotation_sines = {1, 1};
  t.rotation_cosines = {0, 0};
  NcMove.end = {1, 0, 0};
  make_path_move();
  // Level 1 first: (0, 1); then level 0: (10 - 1, 0 + (0 - 10)) = (9, -10). The other order
  // would give (9, 10).
  expect_vec(PathMove.end, 9, -10, 0);
  Vec p = {1, 0, 0};
  transform_point(p);
  expect_vec(p, 9, -10, 0);
}

TEST_F(PathMoves, AxisRotationAddsTheCentre) {
  CoordTransformState.rotation_axis_word[0] = 1;
  Vec p = {7, 1, 2};
  rotate_point_in_plane(p, {1, 2, 0}, 0.0, 1.0, {10, 20, 30});
  // Y' = 1 * 0 - 2 * 1 + 10, Z' = 1 * 1 + 2 * 0 + 20, X' = 7 + 30.
  expect_vec(p, 37, 8, 21);
  Vec v = {7, 1, 2};
  rotate_vector_in_plane(v, {1, 2, 0}, 0.0, 1.0);
  expect_vec(v, 7, -2, 1);
}

TEST_F(PathMoves, G69AfterARotationUnderG43) {
  ToolOffsetMemory.h_geometry[1] = 100.0f;
  move("G43 H1 G01 X0 Y0 Z5. F100");
  move("G68 X0 Y0 R90.");
  move("X10. Y0");
  expect_vec(PathMove.end, 0, 10, 105);
  Vec before = PathMove.end;
  move("G69");
  EXPECT_EQ(PathMove.end, before);  // no length
  expect_vec(NcMove.end, 0, 10, 5);  // X and Y from the rotated position, Z unchanged
  EXPECT_EQ(CoordTransformState.rotation_state, 0);
  EXPECT_EQ(CoordTransformState.rotation_count, 0);
  // An incremental word goes on from the position reached.
  move("G91 X1.");
  expect_vec(PathMove.end, 1, 10, 105);
}

TEST_F(PathMoves, MirrorAndTheArcSwap) {
  // X mirrored about 5 in G17: G02 becomes G03; end, centre, start direction and I reflect.
  move("G51.1 X5.");
  move("G01 X5. Y0 F100");
  move("G02 X10. Y5. I5. J0");
  EXPECT_EQ(NcModalState.motion, kMotionCounterClockwise);
  EXPECT_EQ(CoordTransformState.arc_swap_pending, 0);
  expect_vec(PathMove.end, 0, 5, 0);
  expect_vec(PathMove.centre, 0, 0, 0);
  expect_vec(NcMove.centre, 0, 0, 0);
  expect_vec(NcMove.start_dir, 1, 0, 0);
  EXPECT_DOUBLE_EQ(NcBlockWords.ijk[0], -5.0);
  // A following arc of the same code without a G word keeps the swapped direction.
  move("X5. Y10. I-5. J0");
  EXPECT_EQ(NcModalState.motion, kMotionCounterClockwise);

  // X and Y mirrored: the direction stays.
  reset_nc_records();
  move("G51.1 X0 Y0");
  move("G02 X10. Y0 I5. J0 F100");
  EXPECT_EQ(NcModalState.motion, kMotionClockwise);
  expect_vec(PathMove.end, -10, 0, 0);
  EXPECT_EQ(CoordTransformState.arc_swap_pending, 1);

  // The swap negates the compensation side; without a pending G02/G03 word no swap.
  reset_nc_records();
  move("G51.1 X0");
  CutterCompState.side = 1;
  move("G02 X10. Y0 I5. J0 F100");
  EXPECT_EQ(CutterCompState.side, -1);
  NcModalState.motion = kMotionClockwise;
  move("X0 Y0 I-5. J0");
  EXPECT_EQ(NcModalState.motion, kMotionClockwise);
  EXPECT_EQ(CutterCompState.side, -1);
}

}  // namespace

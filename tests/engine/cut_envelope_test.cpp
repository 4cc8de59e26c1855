// The cut at one tool position against a brute-force envelope that knows nothing of the
// kernel's rectangle, half-rows or running height: every node the tool can reach becomes
// min(old, tip z + h(rho)) with h the profile height (rho = |dy| or |dx| where a pure step
// swept the node), and every other node keeps its height, cell byte and line number.
#include <random>

#include "engine/cut_fixture.h"
#include "engine/cut_workers.h"
#include "engine/tool_profile.h"
#include "engine/work_grid.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/engine_cut.h"
#include "records/nc.h"
#include "records/run.h"
#include "records/run_reports.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct EnvelopeTool {
  const char* name;
  ToolRecord tool;
  ToolLength length;
  ArborRecord arbor;
  int arbor_switch;
  double top, z;  // work top and tip height
  double reach;   // the reach radius worked out by hand (0: the edge radius)
};

struct Step {
  double x, y, z;
};

class CutEnvelopeTest : public CutTest {
 protected:
  static constexpr int kNx = 81, kNy = 73;  // 40 x 36 mm
  static constexpr double kPitch = 0.5;

  // Random dents: some nodes lowered anywhere between just below the tip and the top.
  static void dent(double z, double top, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> depth(z - 1.0, top);
    std::bernoulli_distribution pick(0.4);
    for (int i = 0; i < kNx * kNy; ++i)
      if (pick(rng)) WorkModel.heights[i] = float(depth(rng));
  }

  // The tool height over node (c, r) with the tip at (x, y, z) after step s, or +inf where
  // this cut cannot touch the node; rho_sq the squared distance that counts for the node.
  static double expected_height(int c, int r, double x, double y, double z, const Step& s,
                                double reach, int arbor_switch, double* rho_sq = nullptr) {
    const double X = c * kPitch, Y = r * kPitch;
    if (X < x - reach - 1e-9 || X > x + reach + 1e-9 || Y < y - reach - 1e-9 ||
        Y > y + reach + 1e-9)
      return kInf;
    double ex = x - X, ey = y - Y;
    const bool pure = s.z == 0.0 && ((s.x == 0.0) != (s.y == 0.0));
    if (pure) {
      // The trailing side reaches back to the previous centre; the nodes between the two
      // centres were passed over by the axis.
      if (s.x > 0.0) {
        if (X < x - s.x) return kInf;
        if (X <= x) ex = 0.0;
      } else if (s.x < 0.0) {
        if (X > x - s.x) return kInf;
        if (X > x) ex = 0.0;
      } else if (s.y > 0.0) {
        if (Y < y - s.y) return kInf;
        if (Y <= y) ey = 0.0;
      } else {
        if (Y > y - s.y) return kInf;
        if (Y >= y) ey = 0.0;
      }
    }
    if (rho_sq) *rho_sq = ex * ex + ey * ey;
    if (arbor_switch == 0 && ex * ex + ey * ey > ToolProfile.edge_radius_sq) return kInf;
    return z + tool_underside_height(ex, ey);
  }
};

TEST_F(CutEnvelopeTest, EveryToolPositionAndStepMatchesTheBruteForceEnvelope) {
  // A taper ball's side line starts below its corner arc: the underside dips at x2, by
  // 0.2 mm over 0.04 mm at 5 degrees and by 2.5 mm over 1.4 mm at 30 degrees.
  ToolRecord taper = tool(4, 10, 5, 0, 5, 20);
  taper.side_angle = 5;
  ToolRecord steep_taper = taper;
  steep_taper.side_angle = 30;
  ToolRecord general = tool(0, 10, 1, 0, 0, 15);
  general.bottom_angle = 20;
  general.bottom_limit = 4;
  general.side_angle = 10;
  ToolRecord vertical = tool(5, 10, 1);
  vertical.tip_width = 2;
  const EnvelopeTool tools[] = {
      {"flat", tool(2, 10, 0), {}, {}, 0, 20, 13.7, 0},
      {"ball", ball(10), {}, {}, 0, 20, 13.7, 0},
      {"bull", tool(3, 10, 2), {}, {}, 0, 20, 13.7, 0},
      {"taper ball", taper, {}, {}, 0, 20, 13.7, 0},
      {"taper ball of 30 degrees", steep_taper, {}, {}, 0, 20, 13.7, 0},
      {"type 0 with a flat tip", general, {}, {}, 0, 20, 13.7, 0},
      {"vertical", vertical, {}, {}, 0, 20, 13.7, 0},
      {"oval", tool(6, 10, 2, 8, 3), {}, {}, 0, 20, 13.7, 0},
      // Shank 12 from 12 above the tip, holder sections 30 and 40 wide from 30 and 40: at
      // tip 15 under a top of 50 only the first section reaches below the top (reach 15).
      {"ball, shank and low arbor", ball(10), length(2, {30, 12, 4, 0, 0, 12}),
       arbor(0, {30, 40}, {10, 20}), 2, 50, 15, 15},
  };
  const double positions[][2] = {{15.3, 13.1}, {0.0, 13.1},  {15.3, 0.0}, {40.0, 20.2},
                                  {-3.2, 34.9}, {-0.2, 13.1}, {15.3, -0.3}};
  const Step steps[] = {{0, 0, 0},  {0.5, 0, 0},   {-0.5, 0, 0},   {0, 0.5, 0},
                        {0, -0.5, 0}, {0.3, 0.4, 0}, {0.2, 0, -0.25}};
  NcSourceState.move_line = 77;
  DefineSettings.cut_thread_slices = 3;
  CutWorkerPool.cut_threads = 2;
  CutWorkerPool.min_slice_nodes = 0;  // small cuts split too
  ASSERT_EQ(alloc_worker_arrays(), 1);
  start_cut_workers();
  ASSERT_EQ(CutWorkerPool.active_slices, 3);
  CutWorkerPool.active_slices = 0;  // cut inline first; each case then cuts on the pool too
  unsigned seed = 1;
  for (const EnvelopeTool& et : tools) {
    for (const auto& pos : positions) {
      for (const Step& s : steps) {
        for (int dented = 0; dented <= 1; ++dented) {
          SCOPED_TRACE(testing::Message() << et.name << " at " << pos[0] << "," << pos[1]
                                          << " step " << s.x << "," << s.y << "," << s.z
                                          << (dented ? " dented" : " flat"));
          free_work_grid();
          make_work(kNx, kNy, kPitch, et.top);
          CheckModes.arbor = et.arbor_switch;
          use_tool(et.tool, et.length, et.arbor);
          ASSERT_EQ(ToolProfile.profile_falls, et.tool.type == 4 ? 1 : 0);
          if (dented) dent(et.z, et.top, seed++);
          for (int i = 0; i < kNx * kNy; ++i) WorkModel.cells[i] = uint8_t(i * 37 % 251);
          std::fill_n(WorkModel.line_numbers, kNx * kNy, 5);
          const std::vector<float> old(WorkModel.heights, WorkModel.heights + kNx * kNy);
          const std::vector<uint8_t> old_cells(WorkModel.cells, WorkModel.cells + kNx * kNy);

          // With the volume summed every cut node takes the full rule path; without it
          // the plain loop: the grid must come out the same bit for bit.
          ToolTable.limits[1].kind = 1;
          cut(pos[0], pos[1], et.z, s.x, s.y, s.z);
          const std::vector<float> full_heights(WorkModel.heights, WorkModel.heights + kNx * kNy);
          const std::vector<uint8_t> full_cells(WorkModel.cells, WorkModel.cells + kNx * kNy);
          const std::vector<int32_t> full_lines(WorkModel.line_numbers,
                                                WorkModel.line_numbers + kNx * kNy);
          std::copy(old.begin(), old.end(), WorkModel.heights);
          std::copy(old_cells.begin(), old_cells.end(), WorkModel.cells);
          std::fill_n(WorkModel.line_numbers, kNx * kNy, 5);
          ToolTable.limits[1].kind = 0;
          cut(pos[0], pos[1], et.z, s.x, s.y, s.z);
          EXPECT_TRUE(std::equal(full_heights.begin(), full_heights.end(), WorkModel.heights));
          EXPECT_TRUE(std::equal(full_cells.begin(), full_cells.end(), WorkModel.cells));
          EXPECT_TRUE(std::equal(full_lines.begin(), full_lines.end(), WorkModel.line_numbers));

          const double reach = et.reach > 0 ? et.reach : ToolProfile.edge_radius;
          int lowered = 0, mismatches = 0;
          for (int r = 0; r < kNy && mismatches < 5; ++r) {
            for (int c = 0; c < kNx && mismatches < 5; ++c) {
              const int64_t i = at(c, r);
              const double h = expected_height(c, r, pos[0], pos[1], et.z, s, reach,
                                               et.arbor_switch);
              const float tool_h = h == kInf ? float(kInf) : float(h);
              const float want = std::min(old[i], tool_h);
              const float got = WorkModel.heights[i];
              if (std::fabs(got - want) > 1e-4f) {
                ++mismatches;
                ADD_FAILURE() << "node " << c << "," << r << ": " << got << " want " << want
                              << " (old " << old[i] << ")";
                continue;
              }
              if (std::fabs(tool_h - old[i]) <= 1e-4f) continue;  // a tie either way
              if (tool_h < old[i]) {
                ++lowered;
                EXPECT_EQ((WorkModel.cells[i] >> 1) & 7, 3) << c << "," << r;
                EXPECT_EQ(WorkModel.cells[i] & 0x40, 0) << c << "," << r;
                EXPECT_EQ(WorkModel.line_numbers[i], 77) << c << "," << r;
              } else if (got != old[i] || WorkModel.cells[i] != old_cells[i] ||
                         WorkModel.line_numbers[i] != 5) {
                ++mismatches;
                ADD_FAILURE() << "node " << c << "," << r << " changed without a cut";
              }
            }
          }
          EXPECT_EQ(CutStepResult.touched, lowered > 0 ? 1 : 0);
          // Three slices on workers give the same grid bit for bit.
          const std::vector<float> one_heights(WorkModel.heights, WorkModel.heights + kNx * kNy);
          const std::vector<uint8_t> one_cells(WorkModel.cells, WorkModel.cells + kNx * kNy);
          std::copy(old.begin(), old.end(), WorkModel.heights);
          std::copy(old_cells.begin(), old_cells.end(), WorkModel.cells);
          CutWorkerPool.active_slices = 3;  // the pool started for the test
          cut(pos[0], pos[1], et.z, s.x, s.y, s.z);
          CutWorkerPool.active_slices = 0;
          EXPECT_TRUE(std::equal(one_heights.begin(), one_heights.end(), WorkModel.heights));
          for (int i = 0; i < kNx * kNy; ++i)
            ASSERT_EQ(WorkModel.cells[i] & 0xFE, one_cells[size_t(i)] & 0xFE) << i;
          if (std::string(et.name) == "ball") {
            // The ball as its own formula: z + r - sqrt(r^2 - rho^2).
            for (int r = 0; r < kNy; ++r)
              for (int c = 0; c < kNx; ++c) {
                const int64_t i = at(c, r);
                double rho_sq = 0;
                const double h = expected_height(c, r, pos[0], pos[1], et.z, s, reach, 0, &rho_sq);
                if (h == kInf) continue;
                const double ball = et.z + 5.0 - std::sqrt(25.0 - rho_sq);
                ASSERT_NEAR(ball, h, 1e-9);  // the profile is that ball
                ASSERT_NEAR(WorkModel.heights[i], std::min(double(old[i]), ball), 1e-4);
              }
          }
        }
      }
    }
  }
}

// The short loops of the common case against the full rule path (every cut node through
// all rules, as a summed volume makes it), along a path of every kind of step: the effective
// edge length measured, a square attachment wholly above the work or reaching into it, a
// tool whose underside dips. Heights, cells, line numbers, the required lengths and every
// step's flags come out the same.
TEST_F(CutEnvelopeTest, ShortLoopsMatchTheFullRulesWithMeasuredEdgesAndAttachments) {
  ToolRecord taper = tool(4, 10, 5, 0, 5, 20);
  taper.side_angle = 5;
  struct Case {
    const char* name;
    ToolRecord tool;
    int edge_switch;
    double attachment_from;  // the attachment's bottom above the tip (0: none)
  };
  const Case cases[] = {
      {"flat, edge measured", tool(2, 10, 0, 0, 0, 2.5), 1, 0},
      {"flat, edge measured, attachment above the work", tool(2, 10, 0, 0, 0, 2.5), 1, 30},
      {"flat, attachment reaching the work", tool(2, 10, 0, 0, 0, 2.5), 0, 5},
      {"taper ball, edge measured, attachment above the work", taper, 1, 30},
      {"ball, edge measured, attachment reaching the work", ball(10), 1, 4},
  };
  const Step path[] = {{0, 0, -1.5}, {0.5, 0, 0}, {0.5, 0, 0}, {0, 0.5, 0}, {0, -0.5, 0},
                       {-0.5, 0, 0}, {0.3, 0.4, 0}, {0.2, 0, -0.25}, {0, 0, -0.5}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    struct Outcome {
      std::vector<float> heights;
      std::vector<uint8_t> cells;
      std::vector<int32_t> lines;
      std::vector<std::array<int, 8>> flags;
      std::array<double, 7> required{};
    } full, plain;
    for (Outcome* out : {&full, &plain}) {
      reset_cut_records();
      ASSERT_EQ(alloc_tool_table(), 1);
      AppState.batch_mode = 1;
      make_work(kNx, kNy, kPitch, 20.0);
      dent(16.0, 20.0, 7);
      NcSourceState.move_line = 12;
      CheckModes.arbor = 3;
      CheckModes.edge_length = k.edge_switch;
      if (k.attachment_from > 0) {
        MachineDef.attachment_count = 1;
        MachineDef.attachment_shapes[0] = {1, 0, 1, {30}, {float(k.attachment_from)}};
      }
      use_tool(k.tool, length(1, {float(k.attachment_from > 0 ? k.attachment_from : 40), 0, 0,
                                  0, 0, 0}));
      ASSERT_EQ(ToolProfile.attachment_check, k.attachment_from > 0 ? 1 : 0);
      ToolTable.limits[1].kind = out == &full ? 1 : 0;
      double x = 15.3, y = 13.1, z = 18.0;
      for (const Step& s : path) {
        x += s.x, y += s.y, z += s.z;
        cut(x, y, z, s.x, s.y, s.z);
        const CutStepResultRecord& r = CutStepResult;
        out->flags.push_back({r.touched, r.cut_direction, r.arbor_hit, r.side_hit, r.edge_hit,
                              r.attachment_hit, r.contact, int(r.lowered_nodes)});
      }
      const size_t n = size_t(kNx) * kNy;
      out->heights.assign(WorkModel.heights, WorkModel.heights + n);
      out->cells.assign(WorkModel.cells, WorkModel.cells + n);
      out->lines.assign(WorkModel.line_numbers, WorkModel.line_numbers + n);
      out->required = RequiredLengthFile.values;
    }
    EXPECT_EQ(plain.heights, full.heights);
    EXPECT_EQ(plain.cells, full.cells);
    EXPECT_EQ(plain.lines, full.lines);
    EXPECT_EQ(plain.flags, full.flags);
    EXPECT_EQ(plain.required, full.required);
    if (k.edge_switch == 1) {
      EXPECT_GT(full.required[1], 0.0);
    }
  }
}

TEST_F(CutEnvelopeTest, RadiusMillAtOnePositionIsTheDiscAndTheRing) {
  // Ring of cross-section 1.5 around a centre circle of radius 3.5 at 1.5 above the tip, a
  // disc of radius 2 at 0.5 above the tip.
  const double xc = 3.5, hc = 1.5, r = 1.5, disc = 2.0, disc_h = 0.5;
  for (int dented = 0; dented <= 1; ++dented) {
    for (const auto& pos : {std::array<double, 2>{15.3, 13.1}, std::array<double, 2>{-0.2, 1.1}}) {
      SCOPED_TRACE(testing::Message() << pos[0] << "," << pos[1] << (dented ? " dented" : ""));
      free_work_grid();
      make_work(kNx, kNy, kPitch, 20);
      use_tool(tool(9, 10, float(r), float(disc), float(disc_h)));
      ASSERT_DOUBLE_EQ(ToolProfile.corner_center_radius, xc);
      ASSERT_DOUBLE_EQ(ToolProfile.corner_center_height, hc);
      const double z = 18.9;
      if (dented) dent(z, 20, 99);
      const std::vector<float> old(WorkModel.heights, WorkModel.heights + kNx * kNy);
      cut(pos[0], pos[1], z);
      for (int row = 0; row < kNy; ++row)
        for (int c = 0; c < kNx; ++c) {
          const double dx = pos[0] - c * kPitch, dy = pos[1] - row * kPitch;
          const double rho = std::sqrt(dx * dx + dy * dy);
          float want = old[at(c, row)];
          if (rho <= 5.0) {
            double h;
            if (rho <= disc) {
              h = float(z) + float(disc_h);
            } else {
              const double t = r * r - (xc - rho) * (xc - rho);
              h = z + hc - std::sqrt(std::max(0.0, t));
            }
            want = std::min(want, float(h));
          }
          ASSERT_NEAR(WorkModel.heights[at(c, row)], want, 1e-4) << c << "," << row;
        }
    }
  }
}

}  // namespace

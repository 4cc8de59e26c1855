// The fast run of the example job and of the raster fixture in the test process against a
// brute force over the interpreter's path moves, and the classic run against the fast one.
// The fast run parks after every turn ("MAPFILE"), where the test reads the move just made
// and the current tool. A move the run cut whole
// (its whole-move count rose) gives every node the lowest height of the tool's underside
// over the continuous path; a move cut in sub-steps gives the lowest over the fast run's
// trunc(L / p + 0.99) sub-step positions (1 for a plunge). Every node lies within 1e-4 of
// the lowest of these and the uncut height; nodes no move reaches keep their bytes. The
// parked run leaves the bytes of the unparked one. The classic grid lies on or above the
// fast one; above it by at most 1e-4 where a move cut in sub-steps by both runs gives the
// node its height, and by the sagitta bound of the classic sub-steps where a horizontal line
// cut whole does (nodes in reach of a move whose two sub-step counts differ are skipped).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "app/definition_loads.h"
#include "config/definition_files.h"
#include "engine/cut_workers.h"
#include "engine/tool_profile.h"
#include "engine/work_grid.h"
#include "engine/work_state.h"
#include "records/app.h"
#include "records/config_settings.h"
#include "records/config_tools.h"
#include "records/engine.h"
#include "records/engine_cut.h"
#include "records/nc.h"
#include "records/nc_codes.h"
#include "records/run.h"
#include "records/run_codes.h"
#include "records/run_sync.h"
#include "records/workfile.h"
#include "run/run_commands.h"
#include "run/run_machining.h"
#include "run/run_fixture.h"
#include "support/run_driver.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// Against rounding in a node's distance where the profile steps (a flat tool's rim).
constexpr double kEps = 1e-9;

struct Job {
  const char* name;
  std::vector<std::string> folders;  // copied into the test's folder, in order
  const char* ini;
  const char* nc;
  bool box_from_ini;
  std::array<double, 6> box;  // XMIN YMIN ZMIN XMAX YMAX ZMAX
  double pitch;
  const char* counts;  // whole moves, sub-step moves
};

struct Envelope {
  std::vector<double> lo, hi;  // the brute force with the distance less and more by kEps
  // How far the classic run may lie above the fast one at the node, by the move that gives
  // the node its height (+inf: no bound); skip: a move in reach whose classic and fast
  // sub-step counts differ.
  std::vector<double> bound;
  std::vector<char> skip;

  void offer(size_t i, double low, double high, double b) {
    lo[i] = std::min(lo[i], low);
    if (high < hi[i] - 1e-9) {
      hi[i] = high;
      bound[i] = b;
    } else if (high <= hi[i] + 1e-9) {  // a tie: either move's bound holds
      hi[i] = std::min(hi[i], high);
      bound[i] = std::min(bound[i], b);
    }
  }
};

// The classic run's sub-step count of a move of length L (the tools here are not the
// scribing tool), and the fast run's.
int64_t classic_count(double length) {
  return std::max(int64_t(1), int64_t(std::ceil(length / DefineSettings.move_pitch)));
}
int64_t fast_count(double length) {
  return std::max(int64_t(1), int64_t(std::trunc(length / DefineSettings.move_pitch + 0.99)));
}

// The grid point of a path point: its tip in grid terms (as the cut places the tool).
std::array<double, 3> tip_of(const std::array<double, 3>& p) {
  std::array<double, 3> t{p[0] - WorkModel.origin_x, p[1] - WorkModel.origin_y, p[2]};
  for (size_t k = 0; k < 3; ++k) t[k] += WorkOffsets.total[k];
  t[size_t(std::clamp(AxisMapping.z_axis_index, 0, 2))] -= CurrentTool.shift;
  return t;
}

double underside(double d) { return tool_underside_height(std::max(0.0, d), 0.0); }

// How far from its axis the current tool has any part.
double tool_reach() {
  double reach = 0.0;
  for (double d = 0.0; d <= 200.0; d += 0.05)
    if (std::isfinite(underside(d))) reach = d;
  return reach + 0.1;
}

// The move just made as a path in grid terms, t in [0, 1].
struct Path {
  bool arc = false;
  int motion = 0;
  size_t a1 = 0, a2 = 1, an = 2;
  std::array<double, 3> s{}, e{}, c{};
  double r0 = 0.0, r1 = 0.0, a0 = 0.0, sweep = 0.0;  // sweep signed in the (a1, a2) frame
  double length = 0.0;

  std::array<double, 3> at(double t) const {
    if (t >= 1.0) return e;
    std::array<double, 3> p{};
    if (!arc) {
      for (size_t k = 0; k < 3; ++k) p[k] = s[k] + t * (e[k] - s[k]);
      return p;
    }
    const double a = a0 + t * sweep, r = r0 + t * (r1 - r0);
    p[a1] = c[a1] + r * std::cos(a);
    p[a2] = c[a2] + r * std::sin(a);
    p[an] = s[an] + t * (e[an] - s[an]);
    return p;
  }
};

Path current_path() {
  Path p;
  p.motion = NcModalState.motion;
  p.arc = p.motion == kMotionClockwise || p.motion == kMotionCounterClockwise;
  p.a1 = size_t(NcModalState.plane_axis_1);
  p.a2 = size_t(NcModalState.plane_axis_2);
  p.an = size_t(NcModalState.normal_axis);
  p.s = tip_of(PathMove.start);
  p.e = tip_of(PathMove.end);
  if (!p.arc) {
    p.length = std::hypot(p.e[0] - p.s[0], p.e[1] - p.s[1], p.e[2] - p.s[2]);
    return p;
  }
  p.c = tip_of(PathMove.centre);
  p.c[p.an] = p.s[p.an];
  p.r0 = std::hypot(p.s[p.a1] - p.c[p.a1], p.s[p.a2] - p.c[p.a2]);
  p.r1 = std::hypot(p.e[p.a1] - p.c[p.a1], p.e[p.a2] - p.c[p.a2]);
  p.a0 = std::atan2(p.s[p.a2] - p.c[p.a2], p.s[p.a1] - p.c[p.a1]);
  p.sweep = p.motion == kMotionCounterClockwise ? NcMove.sweep : -NcMove.sweep;
  p.length = std::hypot(NcMove.arc_length, p.e[p.an] - p.s[p.an]);
  return p;
}

// Lowers env by the tool at one tip position, a sub-step of both runs (or only of the fast
// run where skip is set).
void cut_at(Envelope& env, const std::array<double, 3>& tip, double reach, bool skip) {
  const WorkModelRecord& w = WorkModel;
  const int c0 = std::max(0, int(std::floor((tip[0] - reach) / w.pitch)));
  const int c1 = std::min(w.nx - 1, int(std::ceil((tip[0] + reach) / w.pitch)));
  const int r0 = std::max(0, int(std::floor((tip[1] - reach) / w.pitch)));
  const int r1 = std::min(w.ny - 1, int(std::ceil((tip[1] + reach) / w.pitch)));
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) {
      const double d = std::hypot(c * w.pitch - tip[0], r * w.pitch - tip[1]);
      const size_t i = size_t(r) * size_t(w.nx) + size_t(c);
      const double high = tip[2] + underside(d + kEps);
      env.offer(i, tip[2] + underside(d - kEps), high, 0.0);
      if (skip && std::isfinite(high)) env.skip[i] = 1;
    }
}

// The nodes within reach of the path's plan hull.
template <typename F>
void for_nodes_near(const Path& p, double reach, F f) {
  const WorkModelRecord& w = WorkModel;
  double lo[2] = {std::min(p.s[0], p.e[0]), std::min(p.s[1], p.e[1])};
  double hi[2] = {std::max(p.s[0], p.e[0]), std::max(p.s[1], p.e[1])};
  if (p.arc) {
    const double r = std::max(p.r0, p.r1);
    for (size_t k = 0; k < 2; ++k) {
      lo[k] = std::min(lo[k], p.c[k] - r);
      hi[k] = std::max(hi[k], p.c[k] + r);
    }
  }
  const int c0 = std::max(0, int(std::floor((lo[0] - reach) / w.pitch)));
  const int c1 = std::min(w.nx - 1, int(std::ceil((hi[0] + reach) / w.pitch)));
  const int r0 = std::max(0, int(std::floor((lo[1] - reach) / w.pitch)));
  const int r1 = std::min(w.ny - 1, int(std::ceil((hi[1] + reach) / w.pitch)));
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c)
      f(c * w.pitch, r * w.pitch, size_t(r) * size_t(w.nx) + size_t(c));
}

// A whole move: the exact envelope. At one height the lowest underside is that at the
// path's nearest point (segment distance; an arc: |rho - R0| within the sweep, else the
// nearer end); else the lowest over dense samples, refined by a golden-section search.
// The classic run cuts the move at its sub-step positions s = L / N apart: on a horizontal
// line a node at distance d has one within sqrt(d^2 + s^2 / 4), so the classic height lies
// at most h(sqrt(d^2 + s^2 / 4)) - h(d) above the fast one while that is within the edge.
void cut_whole(Envelope& env, const Path& p, double reach) {
  const bool level = p.s[2] == p.e[2] && (!p.arc || p.an == 2);
  const double step = p.length / double(classic_count(p.length));
  const double edge = ToolProfile.edge_radius;
  const bool skip = classic_count(p.length) != fast_count(p.length);
  for_nodes_near(p, reach, [&](double X, double Y, size_t i) {
    if (skip && std::isfinite(underside(std::hypot(X - p.s[0], Y - p.s[1]))))
      env.skip[i] = 1;
    if (level) {
      double d = 0.0;
      if (!p.arc) {
        const double dx = p.e[0] - p.s[0], dy = p.e[1] - p.s[1], l2 = dx * dx + dy * dy;
        const double t = l2 > 0 ? std::clamp(((X - p.s[0]) * dx + (Y - p.s[1]) * dy) / l2, 0.0, 1.0) : 0.0;
        d = std::hypot(X - p.s[0] - t * dx, Y - p.s[1] - t * dy);
      } else {
        const double rho = std::hypot(X - p.c[0], Y - p.c[1]);
        double phi = std::atan2(Y - p.c[1], X - p.c[0]) - p.a0;
        if (p.sweep < 0) phi = -phi;
        phi = std::fmod(phi + 4 * std::numbers::pi, 2 * std::numbers::pi);
        const bool inside = rho < 1e-9 || phi <= std::fabs(p.sweep) + 1e-12;
        d = inside ? std::fabs(rho - p.r0)
                   : std::min(std::hypot(X - p.s[0], Y - p.s[1]), std::hypot(X - p.e[0], Y - p.e[1]));
      }
      double b = kInf;
      const double far = std::sqrt(d * d + step * step / 4);
      if (!p.arc && far <= edge) b = underside(far) - underside(d);
      env.offer(i, p.s[2] + underside(d - kEps), p.s[2] + underside(d + kEps), b);
      return;
    }
    const auto f = [&](double t, double eps) {
      const std::array<double, 3> q = p.at(t);
      return q[2] + underside(std::hypot(X - q[0], Y - q[1]) + eps);
    };
    const int n = std::max(400, int(p.length / 0.005));
    int best = -1;
    double best_v = kInf;
    for (int k = 0; k <= n; ++k) {
      const double v = f(double(k) / n, 0.0);
      if (v < best_v) best_v = v, best = k;
    }
    if (best < 0) return;
    double a = double(std::max(0, best - 1)) / n, b = double(std::min(n, best + 1)) / n;
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    for (int k = 0; k < 80; ++k) {
      const double m1 = b - g * (b - a), m2 = a + g * (b - a);
      if (f(m1, 0.0) < f(m2, 0.0)) b = m2; else a = m1;
    }
    const double t = (a + b) / 2;
    env.offer(i, std::min(f(t, -kEps), f(double(best) / n, -kEps)),
              std::min(f(t, kEps), f(double(best) / n, kEps)), kInf);
  });
}

class FastRunEnvelopeTest : public RunTest {
 protected:
  void set_up_job(const Job& job) {
    for (const std::string& folder : job.folders)
      for (const auto& e : std::filesystem::directory_iterator(folder))
        std::filesystem::copy_file(e.path(), dir->path + e.path().filename().string(),
                                   std::filesystem::copy_options::overwrite_existing);
    AppState.batch_mode = 1;
    AppPaths.ini_name = job.ini;
    ASSERT_TRUE(load_ini_settings());
    load_tool_table();
    load_ctl_file();
    read_mtl_file();
    DefineSettings.sound = 0;
    DefineSettings.progress_bar = 0;
    free_worker_arrays();
    DefineSettings.cut_thread_slices = 0;
    CutWorkerPool.cut_threads = 0;
    alloc_worker_arrays();
    start_ = ToolPosition;
    box_ = job.box;
    pitch_ = job.pitch;
    if (job.box_from_ini) {
      const WorkBoxRecord& b = WorkBox;
      box_ = {b.xmin, b.ymin, b.zmin, b.xmax, b.ymax, b.zmax};
      pitch_ = WorkModel.pitch;
    }
    ASSERT_GT(pitch_, 0.0);
  }

  // An uncut work over the box, the tool at its start, the program selected.
  void fresh_work(const Job& job) {
    free_work_grid();
    const int nx = int(std::trunc((box_[3] - box_[0]) / pitch_ + 1.5));
    const int ny = int(std::trunc((box_[4] - box_[1]) / pitch_ + 1.5));
    set_grid_geometry(nx, ny, pitch_);
    WorkModel.origin_x = box_[0];
    WorkModel.origin_y = box_[1];
    WorkModel.max_x = box_[0] + (nx - 1) * pitch_;
    WorkModel.max_y = box_[1] + (ny - 1) * pitch_;
    WorkModel.top_z = box_[5];
    WorkModel.bottom_z = box_[2];
    ASSERT_EQ(alloc_work_grid(1), 1);
    WorkModel.allocated = 1;
    WorkModel.state = 0;
    init_work_model_view();
    fill_line_numbers();
    fill_cell_bytes();
    DefineSettings.work_pitch = pitch_;
    if (DefineSettings.move_pitch_auto)
      DefineSettings.move_pitch = pitch_ * DefineSettings.move_pitch_factor;
    set_current_tool(CurrentTool.number, 0, pitch_);
    NcSelection.path = dir->file(job.nc);
    NcSelection.reader_slot = -1;
    ToolPosition = start_;
  }

  struct Bytes {
    std::vector<float> h;
    std::vector<uint8_t> cells;
    std::vector<int32_t> lines;
  };
  static Bytes bytes() {
    const size_t n = size_t(WorkModel.node_count);
    return {std::vector<float>(WorkModel.heights, WorkModel.heights + n),
            std::vector<uint8_t>(WorkModel.cells, WorkModel.cells + n),
            std::vector<int32_t>(WorkModel.line_numbers, WorkModel.line_numbers + n)};
  }

  std::array<double, 3> start_{};
  std::array<double, 6> box_{};
  double pitch_ = 0.0;
};

TEST_F(FastRunEnvelopeTest, EveryNodeLiesOnTheEnvelopeOfThePathMoves) {
  const std::string fx = QUARVE_FIXTURES;
  const Job jobs[] = {
      {"example job", {QUARVE_SOURCE_DIR "/examples"}, "quarve.ini", "example.nc", true, {}, 0.0,
       "whole=8 sub_step_moves=4"},
      {"raster", {fx + "/run/cut", fx + "/run/fast"}, "base.ini", "raster.nc", false,
       {0, 0, -10, 30, 20, 0}, 0.5, "whole=11 sub_step_moves=7"},
  };
  for (const Job& job : jobs) {
    SCOPED_TRACE(job.name);
    set_up_job(job);
    // The run as it runs unparked.
    fresh_work(job);
    run_fast_machining(AppWindows.main_window, kCmdFastResultMachining);
    ASSERT_EQ(RunState.resumable, 0);
    ASSERT_EQ(RunState.end_reason, END_NORMAL);
    const Bytes unparked = bytes();
    const int64_t unparked_steps = RunControl.sub_steps;

    // Parked after every turn: the move just made read at each park.
    fresh_work(job);
    const Bytes uncut = bytes();
    Envelope env{std::vector<double>(uncut.h.begin(), uncut.h.end()),
                 std::vector<double>(uncut.h.begin(), uncut.h.end()),
                 std::vector<double>(uncut.h.size(), 0.0), std::vector<char>(uncut.h.size(), 0)};
    int tool = -1;
    double reach = 0.0;
    alignas(8) PositionExchangeBlock exchange{};
    SyncMapping = {};
    SyncMapping.exchange_block = &exchange;
    SyncSettings.sync_mode = 2;
    int64_t whole_seen = 0, steps_seen = 0, whole = 0, sub_step_moves = 0;
    run_fast_machining(AppWindows.main_window, kCmdFastResultMachining);
    for (int parks = 0; parks < 10000; ++parks) {
      const int64_t w = RunControl.whole_moves - whole_seen, n = RunControl.sub_steps - steps_seen;
      whole_seen = RunControl.whole_moves;
      steps_seen = RunControl.sub_steps;
      if (w > 0 || n > 0) {
        ASSERT_FALSE(w > 0 && n > 0) << "two moves between two parks";
        const Path p = current_path();
        if (CurrentTool.number != tool) {
          tool = CurrentTool.number;
          reach = tool_reach();
        }
        if (w > 0) {
          ++whole;
          cut_whole(env, p, reach);
        } else {
          ++sub_step_moves;
          const bool pure_z = SubStepState.pure_z;
          const int64_t count = pure_z ? 1 : fast_count(p.length);
          EXPECT_EQ(n, count) << "move to " << PathMove.end[0] << " " << PathMove.end[1] << " "
                              << PathMove.end[2];
          const bool skip = !pure_z && classic_count(p.length) != count;
          for (int64_t k = 1; k <= count; ++k)
            cut_at(env, p.at(double(k) / double(count)), reach, skip);
        }
      }
      if (RunState.resumable != 1) break;
      exchange.state = 0;
      ASSERT_EQ(tick_timer5(), 1);
    }
    SyncSettings.sync_mode = 0;
    SyncMapping = {};
    ASSERT_EQ(RunState.resumable, 0);
    EXPECT_EQ(RunState.end_reason, END_NORMAL);
    EXPECT_EQ("whole=" + std::to_string(whole) + " sub_step_moves=" + std::to_string(sub_step_moves),
              job.counts);
    EXPECT_EQ(RunControl.sub_steps, unparked_steps);

    const Bytes parked = bytes();
    EXPECT_TRUE(parked.h == unparked.h);
    EXPECT_TRUE(parked.cells == unparked.cells);
    EXPECT_TRUE(parked.lines == unparked.lines);
    int bad = 0, lowered = 0, kept = 0;
    const int nx = WorkModel.nx;
    for (size_t i = 0; i < parked.h.size() && bad < 8; ++i) {
      const double h = parked.h[i];
      if (env.hi[i] < uncut.h[i] - 1e-4) ++lowered;
      if (h < env.lo[i] - 1e-4 || h > env.hi[i] + 1e-4) {
        ADD_FAILURE() << "node " << i % size_t(nx) << "," << i / size_t(nx) << ": " << h
                      << ", the envelope " << env.lo[i] << " .. " << env.hi[i];
        ++bad;
      }
      if (env.lo[i] >= uncut.h[i]) {
        ++kept;
        if (parked.h[i] != uncut.h[i] || parked.cells[i] != uncut.cells[i] ||
            parked.lines[i] != uncut.lines[i]) {
          ADD_FAILURE() << "node " << i % size_t(nx) << "," << i / size_t(nx)
                        << " changed, no move reaches it";
          ++bad;
        }
      }
    }
    EXPECT_GT(lowered, 500);
    EXPECT_GT(kept, 200);

    // The classic run (kCmdResultMachining) of the same job: never below the fast grid, and above
    // it by no more than the bound of the move that gives the node its fast height.
    fresh_work(job);
    run_machining(AppWindows.main_window, kCmdResultMachining);
    ASSERT_EQ(RunState.resumable, 0);
    EXPECT_EQ(RunState.end_reason, END_NORMAL);
    const Bytes classic = bytes();
    int compared = 0, bounded = 0;
    bad = 0;
    for (size_t i = 0; i < classic.h.size() && bad < 8; ++i) {
      if (env.skip[i]) continue;
      ++compared;
      const double c = classic.h[i], f = parked.h[i];
      // On a tool's rim (the height steps there) the move giving the height is not known.
      const bool rim = env.lo[i] < env.hi[i] - 1e-4;
      const double b = rim ? kInf : env.bound[i];
      bounded += std::isfinite(b) && env.hi[i] < uncut.h[i] - 1e-4;
      if (c < f - 1e-4 || c - f > b + 1e-4) {
        ADD_FAILURE() << "node " << i % size_t(nx) << "," << i / size_t(nx) << ": classic " << c
                      << ", fast " << f << ", bound " << env.bound[i];
        ++bad;
      }
    }
    EXPECT_GT(compared, int(classic.h.size() * 9 / 10));
    EXPECT_GT(bounded, 300);
  }
}

}  // namespace

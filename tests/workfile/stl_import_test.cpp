// STL import: the kind detection table, the work loads of test-made files (cube, sphere in
// every form, ridge, zero normal, a node beside a vertex), the broken files that are
// refused with nothing changed, the facets skipped alone, gap filling and the model floors.
#include <cmath>
#include <limits>

#include "workfile/stl_fixture.h"
#include "workfile/work_file_fixture.h"
#include "engine/work_grid.h"
#include "records/config_settings.h"
#include "workfile/stl_import.h"
#include "workfile/work_swing.h"
#include "run/outbound.h"
#include "records/app.h"
#include <algorithm>

namespace {

struct StlTest : WorkFileTest {
  void SetUp() override {
    WorkFileTest::SetUp();
    DefineSettings.work_pitch_auto = 0;
  }
  // Loads bytes as a work at a fixed pitch; the load command's result box captions.
  std::vector<std::string> load(const std::string& name, const std::string& bytes,
                                double pitch) {
    dir.write(name, bytes);
    DefineSettings.work_pitch = pitch;
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    command_line_load(dir.file(name));
    return box_captions();
  }
  std::vector<float> grid() const {
    return std::vector<float>(WorkModel.heights, WorkModel.heights + WorkModel.node_count);
  }
};

TEST_F(StlTest, DetectionTable) {
  const std::string body = stl_binary(box_tris(0, 0, 0, 1, 1, 1));  // 84 + 50 * 12
  std::string reversed = body;
  std::swap(reversed[80], reversed[83]);
  std::swap(reversed[81], reversed[82]);
  std::string one_more = stl_binary(box_tris(0, 0, 0, 1, 1, 1), false, 13);
  std::string one_more_facet = one_more;
  std::memcpy(one_more_facet.data() + 10, "facet", 5);
  std::string text_at_249(300, ' '), text_at_250(300, ' ');
  std::memcpy(text_at_249.data() + 249, "FaCeT", 5);
  std::memcpy(text_at_250.data() + 250, "facet", 5);
  struct Case {
    const char* name;
    std::string bytes;
    int kind;
  } cases[] = {
      {"count n", body, 3},
      {"count reversed", reversed, 4},
      {"10 bytes more", body + std::string(10, '\0'), 3},
      {"count n + 1", one_more, 0},
      {"count n + 1 with facet", one_more_facet, 2},
      {"facet at 249", text_at_249, 2},
      {"facet at 250", text_at_250, 0},
      {"empty", "", 0},
      {"text", stl_text(box_tris(0, 0, 0, 1, 1, 1)), 2},
      {"short zeros (binary, no facets)", std::string(40, '\0'), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write("d.stl", c.bytes);
    EXPECT_EQ(detect_stl_kind(dir.file("d.stl")), c.kind);
  }
  EXPECT_EQ(detect_stl_kind(dir.file("missing.stl")), 0);
}

TEST_F(StlTest, CubeLoadsAsItsTop) {
  ASSERT_EQ(load("cube.stl", stl_text(box_tris(0, 0, 0, 10, 10, 10)), 1.0),
            std::vector<std::string>{});
  const WorkModelRecord& w = WorkModel;
  EXPECT_EQ(w.nx, 11);
  EXPECT_EQ(w.ny, 11);
  EXPECT_EQ(w.bottom_z, 0.0);
  EXPECT_EQ(w.top_z, 10.0);
  EXPECT_EQ(w.state, 2);
  EXPECT_EQ(DefineSettings.work_pitch, 1.0);
  // The grid as the saved work-model file holds it.
  ASSERT_EQ(command_line_save(dir.file("cube.dmf")), 1);
  const PlainFile f = read_plain_independently(dir.read("cube.dmf"));
  ASSERT_TRUE(f.complete);
  EXPECT_EQ(f.nx, 11);
  ASSERT_EQ(f.values.size(), 121u);
  for (uint32_t v : f.values) EXPECT_EQ(std::bit_cast<float>(v), 10.0f);
  EXPECT_EQ(std::bit_cast<float>(f.bottom), 0.0f);
}

TEST_F(StlTest, SphereInEveryFormGivesTheSameGrid) {
  const double R = 10, p = 0.25;
  std::vector<Tri> s = sphere_tris(R, 96, 48);
  ASSERT_EQ(load("s.stl", stl_binary(s), p), std::vector<std::string>{});
  const std::vector<float> ref = grid();
  const WorkModelRecord& w = WorkModel;
  for (int i = 0; i < w.ny; ++i)
    for (int j = 0; j < w.nx; ++j) {
      const double x = w.origin_x + j * p, y = w.origin_y + i * p, r = std::hypot(x, y);
      const float h = ref[size_t(i * w.nx + j)];
      if (r <= R - p) {
        EXPECT_NEAR(h, std::sqrt(R * R - r * r), p) << x << " " << y;
      } else if (r > R) {
        EXPECT_EQ(h, -10.0f) << x << " " << y;
      }
    }

  std::vector<Tri> flipped = s;
  for (Tri& t : flipped) std::swap(t[1], t[2]);
  std::vector<Tri> extra = s;
  extra.push_back({{{1, 1, 3}, {1, 1, 3}, {2, 2, 4}}});    // degenerate
  extra.push_back({{{1, 1, -9}, {2, 2, -9}, {2, 2, 9}}});   // vertical
  struct Form {
    const char* name;
    std::string bytes;
  } forms[] = {
      {"s.stl", stl_binary(s, true)},
      {"s.DME", stl_binary(s)},
      {"s.stl", stl_text(s, {.exact_digits = true})},
      {"s.stl", stl_text(s, {.exact_digits = true, .upper = true, .spaced = true, .crlf = true})},
      {"s.stl", stl_binary(flipped)},
      {"s.stl", stl_text(flipped, {.exact_digits = true})},
      {"s.stl", stl_binary(extra)},
  };
  for (const Form& f : forms) {
    SCOPED_TRACE(f.name + std::string(" ") + std::to_string(&f - forms));
    ASSERT_EQ(load(f.name, f.bytes, p), std::vector<std::string>{});
    EXPECT_EQ(grid(), ref);
  }
}

TEST_F(StlTest, RidgeZeroNormalAndVertexNeighbourhood) {
  // Two facets meeting on the line x = 2: the left rises to 4 there, the right to 6.
  std::vector<Tri> ridge = {{{{0, 0, 0}, {2, 0, 4}, {2, 4, 4}}},
                            {{{0, 0, 0}, {2, 4, 4}, {0, 4, 0}}},
                            {{{2, 0, 6}, {4, 0, 0}, {4, 4, 0}}},
                            {{{2, 0, 6}, {4, 4, 0}, {2, 4, 6}}}};
  ASSERT_EQ(load("r.stl", stl_text(ridge, {.zero_normal = true}), 1.0),
            std::vector<std::string>{});
  const WorkModelRecord& w = WorkModel;
  ASSERT_EQ(w.nx, 5);
  EXPECT_EQ(w.heights[1 * 5 + 2], 6.0f);  // the edge node takes the higher plane
  EXPECT_EQ(w.heights[1 * 5 + 1], 2.0f);  // rasterised with the normal from its vertices
  EXPECT_EQ(w.heights[1 * 5 + 3], 3.0f);

  // A node 0.005 beside a vertex counts as inside.
  const double tri[3][3] = {{0.005, 0, 0}, {5, 0, 0}, {0, 5, 0}};
  const double at[2] = {0, 0}, out[2] = {-1, -1}, mid[2] = {1, 1}, edge[2] = {2.5, 0};
  EXPECT_EQ(point_in_triangle_xy(tri, at), 1);
  EXPECT_EQ(point_in_triangle_xy(tri, out), 0);
  EXPECT_EQ(point_in_triangle_xy(tri, mid), 3);
  EXPECT_EQ(point_in_triangle_xy(tri, edge), 2);
}

struct Snapshot {
  std::vector<float> heights;
  std::vector<uint8_t> cells;
  double box[6], pitch, work_pitch;
  int nx, ny;
  bool operator==(const Snapshot&) const = default;
};
Snapshot snapshot() {
  const WorkModelRecord& w = WorkModel;
  return {std::vector<float>(w.heights, w.heights + w.node_count),
          std::vector<uint8_t>(w.cells, w.cells + w.node_count),
          {WorkBox.xmin, WorkBox.ymin, WorkBox.zmin, WorkBox.xmax, WorkBox.ymax, WorkBox.zmax},
          w.pitch, DefineSettings.work_pitch, w.nx, w.ny};
}

TEST_F(StlTest, BrokenFilesAreRefusedWithNothingChanged) {
  ASSERT_EQ(load("base.stl", stl_text(box_tris(0, 0, 0, 4, 3, 2)), 0.5),
            std::vector<std::string>{});
  DefineSettings.work_pitch = 0.5;
  const Snapshot before = snapshot();
  const std::string cube = stl_binary(box_tris(0, 0, 0, 10, 10, 10));
  const std::string text = stl_text(box_tris(0, 0, 0, 10, 10, 10));
  struct Case {
    std::string name;
    std::string bytes;
    std::string caption;
  };
  std::vector<Case> cases;
  // Every cut of the binary cube that ends before the first record ends: no vertex. Cuts
  // further in are files whose count exceeds their records; they are no STL (kind 0).
  for (size_t n = 0; n < cube.size(); n += 7)
    cases.push_back({"cut " + std::to_string(n), cube.substr(0, n), "Data error"});
  cases.push_back({"count above the records",
                   stl_binary(box_tris(0, 0, 0, 1, 1, 1), false, 1000000), "Data error"});
  cases.push_back({"ascii garbage", "facet garbage and more garbage\nno loops here\n",
                   "Data error"});
  cases.push_back({"text cut mid-loop", text.substr(0, text.find("endloop", 400)),
                   "Data error"});
  std::vector<Tri> huge = box_tris(0, 0, 0, 1, 1, 1);
  huge[0][0] = {1e30, 0, 0};
  // A vertex beyond the length range in plan, or above it, is broken data (one tall vertex
  // would make every move below it reach the work), captioned "警告" as every broken-data
  // box of the Japanese interface.
  cases.push_back({"1e30 vertex", stl_binary(huge), "警告"});
  cases.push_back({"1e30 text", stl_text(huge, {.exact_digits = true}), "警告"});
  std::vector<Tri> tall = box_tris(0, 0, 0, 1, 1, 1);
  tall[0][1] = {1, 0, 1e30};
  cases.push_back({"vertex at Z 1e30", stl_binary(tall), "警告"});
  tall[0][1] = {1, 0, 100000.01};
  cases.push_back({"vertex at Z 100000.01", stl_text(tall, {.exact_digits = true}), "警告"});
  std::vector<Tri> wide = box_tris(0, 0, 0, 1, 1, 1);
  wide[0][2] = {0, -100000.01, 0};
  cases.push_back({"vertex at Y -100000.01", stl_text(wide, {.exact_digits = true}), "警告"});
  // Numbers a double holds but a float32 height does not: no usable facet.
  cases.push_back({"only facets beyond float32",
                   "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 1e300\n"
                   "vertex 8 0 1e300\nvertex 0 8 1e39\nendloop\nendfacet\nendsolid\n",
                   "Data error"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto captions = load("bad.stl", c.bytes, 0.5);
    ASSERT_EQ(captions.size(), 1u);
    EXPECT_EQ(captions[0], c.caption);
    EXPECT_TRUE(snapshot() == before);
  }
  // The size check also holds the memory ceiling.
  set_work_grid_memory_ceiling(1000);
  EXPECT_EQ(load("big.stl", cube, 0.5), std::vector<std::string>{"Work Size"});
  EXPECT_TRUE(snapshot() == before);
  set_work_grid_memory_ceiling(0);
}

// The top of the length range loads, and so does any depth: a work cut far down and
// exported must come back.
TEST_F(StlTest, VerticesUpToTheRangesTopAndDeepOnesLoad) {
  const std::string text =
      stl_text(box_tris(-99999.999, -99999.999, -2000000.0, -99995.999, -99996.999, 99999.999),
               {.exact_digits = true});
  ASSERT_EQ(load("ends.stl", text, 1.0), std::vector<std::string>{});
  const std::vector<float> g = grid();
  EXPECT_EQ(*std::max_element(g.begin(), g.end()), float(99999.999));
  EXPECT_EQ(WorkModel.bottom_z, -2000000.0);
  EXPECT_EQ(WorkModel.origin_x, -99999.999);
}

TEST_F(StlTest, BadFacetsAloneAreSkipped) {
  const std::vector<Tri> cube = box_tris(0, 0, 0, 10, 10, 10);
  ASSERT_EQ(load("c.stl", stl_text(cube), 1.0), std::vector<std::string>{});
  const std::vector<float> ref = grid();
  const std::string good = stl_text(cube);
  const std::string head = "solid x\n";
  struct Case {
    const char* name;
    std::string facet;
  } cases[] = {
      {"two-number vertex",
       "facet normal 0 0 1\nouter loop\nvertex 2 2 50\nvertex 8 2\nvertex 2 8 50\nendloop\n"
       "endfacet\n"},
      {"two-vertex loop", "facet normal 0 0 1\nouter loop\nvertex 2 2 50\nvertex 8 2 50\n"
                          "endloop\nendfacet\n"},
      {"nan", "facet normal 0 0 1\nouter loop\nvertex 2 2 nan\nvertex 8 2 -nan\n"
              "vertex 2 8 50\nendloop\nendfacet\n"},
      {"inf", "facet normal 0 0 1\nouter loop\nvertex 2 2 -inf\nvertex 8 2 50\n"
              "vertex 2 8 1e999\nendloop\nendfacet\n"},
      // Finite as double, infinite as a float32 height.
      {"beyond float32", "facet normal 0 0 1\nouter loop\nvertex 2 2 1e300\nvertex 8 2 1e300\n"
                         "vertex 2 8 1e300\nendloop\nendfacet\n"},
      {"normal beyond float32", "facet normal 0 -1e39 1\nouter loop\nvertex 2 2 50\n"
                                "vertex 8 2 50\nvertex 2 8 50\nendloop\nendfacet\n"},
      {"number past the line end", "facet normal 0 0 1\nouter loop\nvertex 2 2 50\n"
                                   "vertex 8 2 \n50\nvertex 2 8 50\nendloop\nendfacet\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(load("b.stl", head + c.facet + good.substr(good.find('\n') + 1), 1.0),
              std::vector<std::string>{});
    EXPECT_EQ(WorkModel.nx, 11);
    EXPECT_EQ(WorkModel.top_z, 10.0);
    EXPECT_EQ(grid(), ref);
  }
  std::vector<Tri> bad = cube;
  bad.push_back({{{2, 2, std::numeric_limits<double>::quiet_NaN()}, {8, 2, 50}, {2, 8, 50}}});
  bad.push_back({{{2, 2, 50}, {8, 2, std::numeric_limits<double>::infinity()}, {2, 8, 50}}});
  ASSERT_EQ(load("b.stl", stl_binary(bad), 1.0), std::vector<std::string>{});
  EXPECT_EQ(grid(), ref);
}

TEST_F(StlTest, GapFillingAndModelFloors) {
  make_work(6, 6, 1.0, 0, 0, 0.0, [](int i) {
    const int row = i / 6, col = i % 6;
    const float pattern[6] = {1, 0, 1, 0, 0, 1};
    return row == 0 ? pattern[col] : col == 0 ? pattern[row] : 0.0f;
  });
  fill_height_map_gaps();
  const float* h = WorkModel.heights;
  const float row0[6] = {1, 1, 1, 0, 0, 1};
  for (int j = 0; j < 6; ++j) EXPECT_EQ(h[j], row0[j]) << j;
  for (int i = 0; i < 6; ++i) EXPECT_EQ(h[i * 6], row0[i]) << i;

  // Basic and merge models on the work grid: the floor outside every facet.
  dir.write("m.stl", stl_text(box_tris(1, 1, 0, 3, 3, 7)));
  std::vector<float> model(36);
  ASSERT_EQ(calc_model_z_values(nullptr, model.data(), 2, dir.file("m.stl")), 1);
  EXPECT_EQ(model[2 * 6 + 2], 7.0f);
  EXPECT_EQ(model[5 * 6 + 5], -100000.0f);
  OpenDialogMode.merge = 1;
  ASSERT_EQ(calc_model_z_values(nullptr, model.data(), 2, dir.file("m.stl")), 1);
  EXPECT_EQ(model[2 * 6 + 2], 7.0f);
  EXPECT_EQ(model[5 * 6 + 5], 0.0f);
  // Neighbours whose sum is beyond float32 still give their mean.
  const float top = std::numeric_limits<float>::max();
  make_work(3, 2, 1.0, 0, 0, 0.0, [&](int i) { return i % 3 == 1 ? 0.0f : top; });
  fill_height_map_gaps();
  EXPECT_EQ(WorkModel.heights[1], top);
}

// A facet whose vertices are float32 numbers, but which a swing turns beyond float32 (two
// vertices of X and Z near 3e38, turned by -45 degrees about Y onto X = 0 and Z = 4.2e38),
// is skipped in both passes: the turned cube loads as without it, every height a number.
TEST_F(StlTest, FacetsTurnedBeyondFloat32AreSkipped) {
  auto swung = [&](const std::string& bytes) {
    reset_work_file_records();
    DefineSettings.work_pitch_auto = 0;
    OpenDialogMode.rotary = 1;
    RotarySettings.axis = 1;
    set_swing_angle(-45.0);
    EXPECT_EQ(load("s.stl", bytes, 0.5), std::vector<std::string>{});
    return grid();
  };
  const std::vector<Tri> cube = box_tris(0, 0, 0, 10, 10, 10);
  const std::vector<float> ref = swung(stl_text(cube, {.exact_digits = true}));
  const double top = WorkModel.top_z;
  std::vector<Tri> with = cube;
  with.push_back({{{3e38, 0, 2.9999999999999986e+38}, {3e38, 10, 2.9999999999999986e+38},
                   {1, 0, 0}}});
  EXPECT_EQ(swung(stl_text(with, {.exact_digits = true})), ref);
  EXPECT_EQ(WorkModel.top_z, top);
  for (float h : grid()) ASSERT_TRUE(std::isfinite(h));
}

// With "PROGRESS BAR" on each pass shows its progress over the file's bytes (batch mode:
// in the title), the extents pass as "Checking Min-Max", the heights as "Calculating
// Z-Value", a model's as "Calculating Basic Z-Value" or "Calculating Merge Z-Value".
TEST_F(StlTest, PassesShowTheirProgressOverTheFileBytes) {
  AppState.english_ui = 1;
  auto titled = [](const std::string& t) {
    return std::count(SideEffects.titles.begin(), SideEffects.titles.end(), t);
  };
  const std::string text = stl_text(box_tris(0, 0, 0, 4, 3, 2), {.crlf = true});
  const std::string binary = stl_binary(box_tris(0, 0, 0, 4, 3, 2));
  for (const std::string* bytes : {&text, &binary}) {
    SCOPED_TRACE(bytes == &text ? "text" : "binary");
    DefineSettings.progress_bar = 1;
    ASSERT_EQ(load("p.stl", *bytes, 1.0), std::vector<std::string>{});
    EXPECT_EQ(titled("Checking Min-Max:100.0%"), 1);
    EXPECT_EQ(titled("Calculating Z-Value:100.0%"), 1);
    EXPECT_EQ(size_t(get_progress()), bytes->size());
    DefineSettings.progress_bar = 0;
    ASSERT_EQ(load("p.stl", *bytes, 1.0), std::vector<std::string>{});
    EXPECT_TRUE(SideEffects.titles.empty());
  }
  DefineSettings.progress_bar = 1;
  std::vector<float> model(size_t(WorkModel.node_count));
  side_effects_reset();
  ASSERT_EQ(calc_model_z_values(nullptr, model.data(), 3, dir.file("p.stl")), 1);
  EXPECT_EQ(titled("Calculating Basic Z-Value:100.0%"), 1);
  OpenDialogMode.merge = 1;
  ASSERT_EQ(calc_model_z_values(nullptr, model.data(), 3, dir.file("p.stl")), 1);
  EXPECT_EQ(titled("Calculating Merge Z-Value:100.0%"), 1);
  EXPECT_EQ(size_t(get_progress()), binary.size());
}

// The gaps of a loaded STL are filled only with "STL FILTER" on; a work-model file's never.
TEST_F(StlTest, GapsAreFilledOnlyWithStlFilter) {
  std::vector<Tri> two = box_tris(0, 0, 0, 1.9, 4, 5);
  const std::vector<Tri> right = box_tris(2.1, 0, 0, 5, 4, 5);
  two.insert(two.end(), right.begin(), right.end());
  for (int filter : {0, 1}) {
    SCOPED_TRACE(filter);
    DmfDataSettings.stl_filter = filter;
    ASSERT_EQ(load("g.stl", stl_text(two), 1.0), std::vector<std::string>{});
    ASSERT_EQ(WorkModel.nx, 6);
    EXPECT_EQ(WorkModel.heights[2 * 6 + 1], 5.0f);
    EXPECT_EQ(WorkModel.heights[2 * 6 + 2], filter ? 5.0f : 0.0f);
  }
  DmfDataSettings.stl_filter = 0;
  ASSERT_EQ(load("g.stl", stl_text(two), 1.0), std::vector<std::string>{});
  ASSERT_EQ(command_line_save(dir.file("g.dmf")), 1);
  DmfDataSettings.stl_filter = 1;
  reset_work_file_records();
  DmfDataSettings.stl_filter = 1;
  ASSERT_EQ(command_line_load(dir.file("g.dmf")), 0);
  EXPECT_EQ(WorkModel.heights[2 * 6 + 2], 0.0f);
}

}  // namespace

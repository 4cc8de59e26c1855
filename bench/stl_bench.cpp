// STL import and export speed: a terrain of 1000 x 500 quads (1 M facets) loaded as a work
// of 1001 x 501 nodes, both passes, from a binary and a text file; and a work of 2001 x 2001
// nodes (a tenth free-form, the rest level with pockets) written as binary and text STL and
// as a VRML face set.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "engine/work_grid.h"
#include "records/app.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/reset.h"
#include "workfile/stl_export.h"
#include "workfile/stl_import.h"

namespace {

// A private temporary folder for one benchmark. The destructor removes just the four names listed
// there, and rmdir succeeds only on an empty folder, so a benchmark that writes a file under
// another name must add it to that list.
struct Folder {
  std::string path;
  Folder() {
    char name[] = "/tmp/quarve_stl_bench_XXXXXX";
    if (mkdtemp(name)) path = name;
  }
  ~Folder() {
    for (const char* f : {"/t.stl", "/b.stl", "/o.stl", "/o.wrl"}) std::remove((path + f).c_str());
    rmdir(path.c_str());
  }
};

// Height at row i, column j, between 2 and 8. It depends on the node indices alone, so
// neighbouring quads get identical heights at their shared corners and the facets meet without
// gaps.
double terrain(int i, int j) { return 5.0 + 3.0 * std::sin(j * 0.013) * std::cos(i * 0.021); }

// The terrain written as binary and text; facet count.
int64_t write_terrain(const std::string& bin, const std::string& text) {
  std::FILE* b = std::fopen(bin.c_str(), "wb");
  std::FILE* t = std::fopen(text.c_str(), "wb");
  // A binary STL starts with 80 header bytes, zero here, then the facet count as 4 bytes: 84 in
  // all.
  char head[84] = {};
  const uint32_t count = 1000 * 500 * 2;
  std::memcpy(head + 80, &count, 4);
  std::fwrite(head, 1, 84, b);
  std::fputs("solid terrain\n", t);
  // Writes one facet to both files, so the binary and the text hold the same mesh. The binary
  // record is 50 bytes: 12 floats and a 2-byte attribute count.
  auto put = [&](const double v[3][3]) {
    float rec[12] = {0, 0, 1};
    for (int k = 0; k < 3; ++k)
      for (int c = 0; c < 3; ++c) rec[3 + 3 * k + c] = float(v[k][c]);
    std::fwrite(rec, 4, 12, b);
    std::fwrite("\0\0", 1, 2, b);
    std::fprintf(t, "  facet normal 0 0 1\n    outer loop\n");
    for (int k = 0; k < 3; ++k) std::fprintf(t, "      vertex %f %f %f\n", v[k][0], v[k][1], v[k][2]);
    std::fprintf(t, "    endloop\n  endfacet\n");
  };
  for (int i = 0; i < 500; ++i)
    for (int j = 0; j < 1000; ++j) {
      const double a[3] = {double(j), double(i), terrain(i, j)};
      const double b2[3] = {double(j + 1), double(i), terrain(i, j + 1)};
      const double c[3] = {double(j), double(i + 1), terrain(i + 1, j)};
      const double d[3] = {double(j + 1), double(i + 1), terrain(i + 1, j + 1)};
      // Both triangles run anticlockwise seen from above, in keeping with the +Z normal that put
      // writes, and share the diagonal from b2 to c.
      const double t1[3][3] = {{a[0], a[1], a[2]}, {b2[0], b2[1], b2[2]}, {c[0], c[1], c[2]}};
      const double t2[3][3] = {{d[0], d[1], d[2]}, {c[0], c[1], c[2]}, {b2[0], b2[1], b2[2]}};
      put(t1);
      put(t2);
    }
  std::fputs("endsolid terrain\n", t);
  std::fclose(b);
  std::fclose(t);
  return count;
}

// The reset comes first, since it would undo the settings after it. The fixed pitch of 1.0 equals
// the terrain's vertex spacing, so 1000 x 500 quads give 1001 x 501 nodes.
void prepare() {
  reset_all_records();
  AppState.batch_mode = 1;
  DefineSettings.work_pitch_auto = 0;
  DefineSettings.work_pitch = 1.0;
}

void BM_StlImport(benchmark::State& state) {
  const bool text = state.range(0) == 1;
  Folder folder;
  const std::string bin = folder.path + "/b.stl", txt = folder.path + "/t.stl";
  const int64_t facets = write_terrain(bin, txt);
  const std::string& path = text ? txt : bin;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  std::fseek(f, 0, SEEK_END);
  const int64_t bytes = std::ftell(f);
  std::fclose(f);
  for (auto _ : state) {
    prepare();
    if (read_stl_work(path, text ? 2 : 3) != 1 || WorkModel.nx != 1001 || WorkModel.ny != 501)
      state.SkipWithError("the terrain did not load");
    free_work_grid();
  }
  // An iteration-invariant rate is multiplied by the iteration count, so the facets of a single
  // load are passed here.
  state.counters["facets/s"] =
      benchmark::Counter(double(facets), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["MB/s"] =
      benchmark::Counter(double(bytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
// Arg 0 loads the binary file, 1 the text.
BENCHMARK(BM_StlImport)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void make_export_work() {
  prepare();
  WorkModelRecord& w = WorkModel;
  w.nx = w.ny = 2001;
  w.last_col = w.last_row = 2000;
  w.node_count = 2001 * 2001;
  w.pitch = 0.5;
  w.bottom_z = 0.0;
  alloc_work_grid(1);
  // The fixed seed gives the same heights on every run.
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> d(5.0f, 9.0f);
  for (int i = 0; i < w.ny; ++i)
    for (int j = 0; j < w.nx; ++j) {
      float h = 10.0f;
      // Rows 0 to 199 are free-form. Below them a pocket needs an even hundred of rows and columns
      // 100 to 199, 400 to 499 and so on: row 250, column 150 is 6, row 350 stays at 10.
      if (i < w.ny / 10) h = d(rng);                                   // free-form band
      else if ((i / 100) % 2 == 0 && (j / 100) % 3 == 1) h = 6.0f;     // pockets
      w.heights[size_t(i) * 2001 + size_t(j)] = h;
    }
  w.state = 2;
}

void BM_StlExport(benchmark::State& state) {
  const int type = int(state.range(0));
  Folder folder;
  const std::string path = folder.path + (type == 5 ? "/o.wrl" : "/o.stl");
  make_export_work();
  // The facet count of the solid, from a binary export's header.
  uint32_t facets = 0;
  // This export runs before the timed loop; if it fails, the facet count stays 0.
  const std::string counted = folder.path + "/b.stl";
  if (write_stl_vrml(counted, 3) == 1) {
    std::FILE* f = std::fopen(counted.c_str(), "rb");
    std::fseek(f, 80, SEEK_SET);
    if (std::fread(&facets, 4, 1, f) != 1) facets = 0;
    std::fclose(f);
  }
  int64_t bytes = 0;
  for (auto _ : state) {
    if (write_stl_vrml(path, type) != 1) state.SkipWithError("the export failed");
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    bytes = std::ftell(f);
    std::fclose(f);
  }
  state.counters["MB/s"] =
      benchmark::Counter(double(bytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  // The VRML output gets no facet rate, only the plain count.
  if (type != 5)
    state.counters["facets/s"] =
        benchmark::Counter(double(facets), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["facets"] = double(facets);
  free_work_grid();
}
// Types: 3 binary STL, 2 text STL, 5 VRML.
BENCHMARK(BM_StlExport)->Arg(3)->Arg(2)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

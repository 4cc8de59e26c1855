// Work grid memory: which buffers each request reallocates, the byte count, the basic
// model, the limits (the memory the process can have and "MEMORY LIMIT"), and the layers
// as shared memory objects.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine_records.h"

#include "engine/work_grid.h"
#include "platform/shared_memory.h"
#include "records/app.h"
#include "records/config_settings.h"
#include "records/engine.h"
#include "records/view.h"
#include "records/workfile.h"
#include "support/address_room.h"

namespace {

class WorkGridTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_engine_records(); }
  void TearDown() override {
    if (LogFile.stream) std::fclose(LogFile.stream);
    LogFile.stream = nullptr;
    reset_engine_records();
  }

  // Allocates nx by ny as the work creators do (allocated := 1 on success).
  static int request(int nx, int ny, double pitch = 1.0) {
    set_grid_geometry(nx, ny, pitch);
    const int ok = alloc_work_grid(1);
    if (ok) WorkModel.allocated = 1;
    return ok;
  }
};

struct Counts {
  int draw_points, coord_table, layers, row_buffer, side_points_x, side_points_y;
};

Counts counts_now() {
  const WorkGridAllocCountsRecord& c = WorkGridAllocCounts;
  return {c.draw_points, c.coord_table, c.layers, c.row_buffer, c.side_points_x, c.side_points_y};
}

void expect_every_pointer_null() {
  const WorkModelRecord& w = WorkModel;
  EXPECT_EQ(w.heights, nullptr);
  EXPECT_EQ(w.cells, nullptr);
  EXPECT_EQ(w.line_numbers, nullptr);
  EXPECT_EQ(w.heights_main, nullptr);
  EXPECT_EQ(w.cells_main, nullptr);
  EXPECT_EQ(w.heights_spare, nullptr);
  EXPECT_EQ(w.cells_spare, nullptr);
  EXPECT_TRUE(w.coord_table.empty());
  EXPECT_TRUE(w.draw_points.empty());
  EXPECT_TRUE(w.row_buffer.empty());
  EXPECT_TRUE(w.side_points_x.empty());
  EXPECT_TRUE(w.side_points_y.empty());
  EXPECT_TRUE(NodeScreenCache.entries.empty());
  EXPECT_EQ(w.allocated, 0);
  EXPECT_EQ(w.state, 0);
}

TEST_F(WorkGridTest, EachRequestReallocatesWhatItOutgrows) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> earlier;  // requests made before the one checked
    int nx, ny;
    Counts reallocated;  // by the checked request
  } cases[] = {
      {"first request allocates everything", {}, 200, 100, {1, 1, 1, 1, 1, 1}},
      {"100x200 after 200x100: only side_points_y", {{200, 100}}, 100, 200, {0, 0, 0, 0, 0, 1}},
      {"a smaller grid costs nothing", {{1000, 1000}}, 100, 100, {0, 0, 0, 0, 0, 0}},
      // Capacity is the last request: 40000 > 100 x 100 and 200 > 100, but 200 <= 300.
      {"1000^2, 100^2, 200^2", {{1000, 1000}, {100, 100}}, 200, 200, {0, 1, 1, 1, 1, 1}},
      {"longer than 300 and than before", {{200, 10}}, 400, 10, {1, 1, 1, 1, 1, 0}},
      {"more nodes, shorter sides", {{300, 2}}, 30, 30, {0, 0, 1, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_engine_records();
    for (auto [nx, ny] : c.earlier) ASSERT_EQ(request(nx, ny), 1);
    const Counts before = counts_now();
    ASSERT_EQ(request(c.nx, c.ny, 0.5), 1);
    const Counts after = counts_now();
    EXPECT_EQ(after.draw_points - before.draw_points, c.reallocated.draw_points);
    EXPECT_EQ(after.coord_table - before.coord_table, c.reallocated.coord_table);
    EXPECT_EQ(after.layers - before.layers, c.reallocated.layers);
    EXPECT_EQ(after.row_buffer - before.row_buffer, c.reallocated.row_buffer);
    EXPECT_EQ(after.side_points_x - before.side_points_x, c.reallocated.side_points_x);
    EXPECT_EQ(after.side_points_y - before.side_points_y, c.reallocated.side_points_y);

    // Whatever was kept, every buffer holds what this request needs.
    const WorkModelRecord& w = WorkModel;
    const size_t n = size_t(c.nx) * size_t(c.ny), m = size_t(std::max(c.nx, c.ny));
    EXPECT_GE(NodeScreenCache.entries.size(), 2 * n);
    EXPECT_GE(w.layer_capacity, int64_t(n));
    EXPECT_GE(w.coord_table.size(), m);
    EXPECT_GE(w.draw_points.size(), std::max<size_t>(m, 300) + 3);
    EXPECT_GE(w.row_buffer.size(), size_t(c.nx));
    EXPECT_GE(w.side_points_x.size(), size_t(c.nx) + 2);
    EXPECT_GE(w.side_points_y.size(), size_t(c.ny) + 2);
    EXPECT_EQ(w.capacity_nx, c.nx);
    EXPECT_EQ(w.capacity_ny, c.ny);
    for (size_t k = 0; k < m; ++k) ASSERT_EQ(w.coord_table[k], double(k) * 0.5) << k;
    EXPECT_EQ(w.heights, w.heights_main);
    EXPECT_EQ(w.cells, w.cells_main);
    ASSERT_NE(w.heights_spare, nullptr);
    ASSERT_NE(w.line_numbers, nullptr);
    w.heights[n - 1] = 1.0f;  // the last node is addressable (ASan checks)
    w.heights_spare[n - 1] = 1.0f;
    w.line_numbers[n - 1] = 1;
    w.cells_spare[n - 1] = 1;
  }
}

TEST_F(WorkGridTest, CurrentLayersStayOnTheSpareUnlessTheGroupIsReallocated) {
  ASSERT_EQ(request(40, 30), 1);
  WorkModelRecord& w = WorkModel;
  w.heights = w.heights_spare;  // as after an undo
  w.cells = w.cells_spare;
  ASSERT_EQ(request(30, 40), 1);
  EXPECT_EQ(w.heights, w.heights_spare);
  EXPECT_EQ(w.cells, w.cells_spare);
  ASSERT_EQ(request(50, 40), 1);
  EXPECT_EQ(w.heights, w.heights_main);
  EXPECT_EQ(w.cells, w.cells_main);
}

TEST_F(WorkGridTest, DataLevelDecidesTheLayersAndTheByteCount) {
  struct Case {
    int keep_undo_copy, keep_line_numbers;
    uint64_t per_node;  // bytes per node of the level
  } cases[] = {{1, 1, 18}, {1, 0, 14}, {0, 1, 13}, {0, 0, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.per_node);
    reset_engine_records();
    DmfDataSettings.keep_undo_copy = c.keep_undo_copy;
    DmfDataSettings.keep_line_numbers = c.keep_line_numbers;
    ASSERT_EQ(request(400, 50), 1);
    EXPECT_EQ(WorkModel.line_numbers != nullptr, c.keep_line_numbers == 1);
    EXPECT_EQ(WorkModel.heights_spare != nullptr, c.keep_undo_copy == 1);
    EXPECT_EQ(WorkModel.cells_spare != nullptr, c.keep_undo_copy == 1);
    EXPECT_EQ(work_grid_bytes(), 0u);  // no work yet (state 0)
    WorkModel.state = 1;
    // Beside the layers: coord table 8 * 400, row buffer and side_points_x 12 * 400 + 16,
    // side_points_y 8 * 50 + 16, draw points 8 * 400 + 24.
    const uint64_t beside = 3200 + 4816 + 416 + 3224;
    EXPECT_EQ(work_grid_bytes(), c.per_node * 20000 + beside);
  }
}

TEST_F(WorkGridTest, SmallestGridAtLevelFourCounts2548Bytes) {
  DmfDataSettings.keep_undo_copy = 0;
  DmfDataSettings.keep_line_numbers = 0;
  ASSERT_EQ(request(2, 2), 1);
  WorkModel.state = 1;
  EXPECT_EQ(work_grid_bytes(), 2548u);
  ASSERT_EQ(alloc_basic_model_heights(), 1);
  EXPECT_EQ(work_grid_bytes(), 2548u + 16);
}

TEST_F(WorkGridTest, BasicModelIsAllocatedOncePerNodeCount) {
  ASSERT_EQ(request(20, 10), 1);
  const int before = WorkGridAllocCounts.basic_model;
  ASSERT_EQ(alloc_basic_model_heights(), 1);
  BasicModel.heights[5] = -100000.0f;
  ASSERT_EQ(alloc_basic_model_heights(), 1);
  EXPECT_EQ(WorkGridAllocCounts.basic_model, before + 1);
  EXPECT_EQ(BasicModel.heights[5], -100000.0f);  // kept
  ASSERT_EQ(request(10, 30), 1);
  ASSERT_EQ(alloc_basic_model_heights(), 1);
  EXPECT_EQ(WorkGridAllocCounts.basic_model, before + 2);
  EXPECT_EQ(BasicModel.heights.size(), 300u);
  EXPECT_EQ(BasicModel.node_count, 300);
  free_basic_model_heights();
  EXPECT_TRUE(BasicModel.heights.empty());
}

TEST_F(WorkGridTest, RequestsBeyondTheLimitsFailWithEverythingReleased) {
  struct Case {
    const char* name;
    int nx, ny;
    uint64_t ceiling;  // 0: no ceiling to speak of
  } cases[] = {
      {"over the ceiling", 1000, 1000, 1000000},
      {"one byte over the ceiling", 100, 50, 18 * 5000 + 800 + 1216 + 416 + 2424 - 1},
      {"INT32_MAX nodes", 50000, 50000, 0},
      {"int overflow of nx * ny", 65536, 65536, 0},
      {"nx below 2", 1, 100, 0},
      {"ny below 2", 100, 0, 0},
      {"negative counts", -4, -4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_engine_records();
    ASSERT_EQ(request(30, 20), 1);  // a grid that a failed request must release
    set_work_grid_memory_ceiling(c.ceiling ? c.ceiling : std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(request(c.nx, c.ny), 0);
    expect_every_pointer_null();
  }
  reset_engine_records();
  set_work_grid_memory_ceiling(18 * 5000 + 800 + 1216 + 416 + 2424);  // exactly enough
  EXPECT_EQ(request(100, 50), 1);
}

TEST_F(WorkGridTest, MemoryLimitCapsTheGridAndTheBasicModel) {
  DefineSettings.memory_limit_mb = 1;
  EXPECT_EQ(work_grid_memory_ceiling(), uint64_t(1) << 20);
  EXPECT_EQ(memory_ceiling_beside_work_grid(), uint64_t(1) << 20);
  ASSERT_EQ(request(200, 200), 1);  // 720 kB
  ASSERT_EQ(alloc_basic_model_heights(), 1);
  free_basic_model_heights();
  ASSERT_EQ(request(300, 300), 0);  // 1.6 MB
  expect_every_pointer_null();
  DefineSettings.memory_limit_mb = 0;  // none: the grid and its basic model fit again
  ASSERT_EQ(request(300, 300), 1);
  EXPECT_EQ(alloc_basic_model_heights(), 1);
  free_basic_model_heights();
  DefineSettings.memory_limit_mb = 1;  // 360 kB of basic model heights fit in 1 MB
  EXPECT_EQ(alloc_basic_model_heights(), 1);
  WorkModel.node_count = 600 * 600;  // 1.4 MB do not
  free_basic_model_heights();
  EXPECT_EQ(alloc_basic_model_heights(), 0);
  EXPECT_TRUE(BasicModel.heights.empty());
}

// In a process with 256 MB of address space left: a grid beyond it is refused before any
// allocation, and a grid of most of it can be requested again (what it holds counts).
TEST_F(WorkGridTest, TheCeilingIsTheMemoryTheProcessCanHave) {
  const uint64_t room = uint64_t(256) << 20;
  auto body = [room] {
    const uint64_t big = work_grid_bytes_for(3000, 3000);
    EXPECT_GT(big, room / 2);
    EXPECT_LT(big, room * 3 / 4);
    // The room left may have grown by the pages the process gave back since the limit was
    // set (the test binary's layout decides how many), never by more than a megabyte.
    EXPECT_LE(work_grid_memory_ceiling(), room + (uint64_t(1) << 20));
    EXPECT_EQ(request(3000, 3000), 1);
    const int layers = WorkGridAllocCounts.layers;
    // The grid's bytes count once: a new request may have the room beside the grid and
    // the grid itself, whether the grid took new address space or room the heap had freed
    // before (which an earlier test's frees may leave, so the room beside need not shrink).
    // The two readings of the room are apart by whatever the heap took or gave back between
    // them (a page run of the reading's own buffer), so they agree to within a megabyte.
    const uint64_t ceiling = work_grid_memory_ceiling();
    const uint64_t beside = memory_ceiling_beside_work_grid();
    EXPECT_NEAR(double(ceiling) - double(beside), double(big), double(1 << 20));
    EXPECT_GE(work_grid_memory_ceiling(), big);
    EXPECT_EQ(request(3000, 3000), 1);  // kept, not allocated again
    EXPECT_EQ(WorkGridAllocCounts.layers, layers);
    EXPECT_EQ(request(6000, 6000), 0);
    expect_every_pointer_null();
    EXPECT_EQ(WorkGridAllocCounts.layers, layers);  // refused before allocating
    return ::testing::Test::HasFailure() ? 1 : 0;
  };
  EXPECT_EQ(run_with_address_room(room, body), 0);
}

TEST_F(WorkGridTest, FreeReleasesEverything) {
  ASSERT_EQ(request(30, 20), 1);
  WorkModel.state = 1;
  free_work_grid();
  expect_every_pointer_null();
  ASSERT_EQ(request(30, 20), 1);  // and a later request starts afresh
  EXPECT_NE(WorkModel.heights, nullptr);
}

// Share mode: the three layers are objects "/<SHARE NAME>_TOP", "_TOPC" and "_TOPN".
class SharedGridTest : public WorkGridTest {
 protected:
  void SetUp() override {
    WorkGridTest::SetUp();
    DmfDataSettings.share_mode = 1;
    DmfDataSettings.share_name = test_share_name("g");
  }
  static std::string object(const char* suffix) {
    return "/" + DmfDataSettings.share_name + suffix;
  }
  static bool exists(const char* suffix, struct stat* st = nullptr) {
    struct stat local {};
    return ::stat(("/dev/shm" + object(suffix)).c_str(), st ? st : &local) == 0;
  }
};

TEST_F(SharedGridTest, AnotherMappingSeesTheLiveHeights) {
  ASSERT_EQ(request(30, 20), 1);
  const size_t n = 600;
  WorkModel.heights[77] = 12.5f;
  WorkModel.cells[599] = 0x24;
  WorkModel.line_numbers[3] = 1234;
  SharedMemory heights, cells, lines;
  ASSERT_EQ(shared_memory_open(object("_TOP"), 4 * n, heights), 1);
  ASSERT_EQ(shared_memory_open(object("_TOPC"), n, cells), 1);
  ASSERT_EQ(shared_memory_open(object("_TOPN"), 4 * n, lines), 1);
  EXPECT_EQ(static_cast<float*>(heights.view)[77], 12.5f);
  EXPECT_EQ(static_cast<uint8_t*>(cells.view)[599], 0x24);
  EXPECT_EQ(static_cast<int32_t*>(lines.view)[3], 1234);
  static_cast<float*>(heights.view)[78] = -3.0f;  // and the other way round
  EXPECT_EQ(WorkModel.heights[78], -3.0f);
  // The undo copy stays private.
  EXPECT_NE(WorkModel.heights_spare, nullptr);
  EXPECT_EQ(WorkModel.mapping_heights.name, object("_TOP"));
}

TEST_F(SharedGridTest, ObjectsArePrivateGrownAndGoneAfterFree) {
  SharedMemory small;
  ASSERT_EQ(shared_memory_open(object("_TOP"), 4, small), 1);  // an existing smaller object
  shared_memory_close(small);
  ASSERT_EQ(request(30, 20), 1);
  for (auto [suffix, size] : {std::pair{"_TOP", 2400}, {"_TOPC", 600}, {"_TOPN", 2400}}) {
    struct stat st {};
    ASSERT_TRUE(exists(suffix, &st)) << suffix;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << suffix;
    EXPECT_EQ(st.st_size, size) << suffix;
  }
  ASSERT_EQ(request(40, 30), 1);  // grown in place under the same names
  struct stat st {};
  ASSERT_TRUE(exists("_TOP", &st));
  EXPECT_EQ(st.st_size, 4800);
  free_work_grid();
  expect_every_pointer_null();
  for (const char* suffix : {"_TOP", "_TOPC", "_TOPN"}) EXPECT_FALSE(exists(suffix)) << suffix;
}

TEST_F(SharedGridTest, FailedLineNumberObjectReleasesEverything) {
  shared_memory_inject_failure("_TOPN");
  EXPECT_EQ(request(30, 20), 0);
  expect_every_pointer_null();
  EXPECT_EQ(WorkModel.mapping_heights.view, nullptr);
  EXPECT_EQ(WorkModel.mapping_cells.view, nullptr);
  EXPECT_FALSE(exists("_TOP"));
  EXPECT_FALSE(exists("_TOPC"));
  EXPECT_FALSE(exists("_TOPN"));
}

TEST_F(SharedGridTest, UnsafeShareNamesAreRefusedWithALogLine) {
  for (const std::string& name : {std::string("../x"), std::string("a/b"), std::string(36, 'n'),
                                  std::string("")}) {
    SCOPED_TRACE(name);
    reset_engine_records();
    DmfDataSettings.share_mode = 1;
    DmfDataSettings.share_name = name;
    LogFile.stream = std::tmpfile();
    ASSERT_NE(LogFile.stream, nullptr);
    EXPECT_EQ(request(30, 20), 0);
    expect_every_pointer_null();
    std::rewind(LogFile.stream);
    char text[512] = {};
    const size_t got = std::fread(text, 1, sizeof text - 1, LogFile.stream);
    std::fclose(LogFile.stream);
    LogFile.stream = nullptr;
    EXPECT_NE(std::string(text, got).find("SHARE NAME \"" + name + "\""), std::string::npos);
    // The cause the memory message gives, until the next allocation.
    EXPECT_EQ(work_grid_failure(), "shared work grid SHARE NAME \"" + name +
                                       "\" refused: only 1 to 35 of A-Z, a-z, 0-9, _ and - "
                                       "are accepted");
    DmfDataSettings.share_mode = 0;
    EXPECT_EQ(request(30, 20), 1);
    EXPECT_EQ(work_grid_failure(), "");
  }
  struct stat st {};
  EXPECT_NE(::stat("/dev/shm/x_TOP", &st), 0);
}

}  // namespace

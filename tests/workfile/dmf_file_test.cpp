// The work-model file: what the save writes, checked by the reader of the byte table coded
// in work_file_fixture.h, and what the load reads back, for the save levels, the value
// types, uncut and cut works and both the plain and the compressed form; hand-built files
// for the origin rule, integer units and line numbers; the grid comparison.
#include <bit>
#include <cmath>
#include <random>

#include "workfile/work_file_fixture.h"
#include "records/config_settings.h"

namespace {

// One save setting and the content number the file must then carry. The test expects cell bytes
// from content 1 up and line numbers from content 2 up.
struct Level {
  int save_level;
  int keep_lines;
  int content;
};
// The last row asks for level 3 with line numbers off and expects content 1, the same as level 2,
// since there are no line numbers to write.
constexpr Level kLevels[] = {{1, 1, 0}, {2, 1, 1}, {3, 1, 5}, {3, 0, 1}};

// An uncut work is stored as a single value standing for the whole grid, a cut one as nx * ny
// values, so both layouts need a row here.
struct Shape {
  const char* name;
  int nx, ny;
  bool uncut;
};
constexpr Shape kShapes[] = {{"uncut 4x3", 4, 3, true}, {"cut 3x2", 3, 2, false},
                             {"cut 37x23", 37, 23, false}};

// Heights of the cut works: the counts of the format's own examples first, then random
// values with negatives and exact half units.
std::vector<float> cut_heights(int n) {
  // A 3x2 work needs exactly these six values, so the loop below adds nothing and the integer
  // checks in RoundTripTable can name the counts they expect.
  std::vector<float> h = {1.0f, -2.5f, 0.0f, 0.0025f, 123.4567f, 0.5f};
  std::mt19937 rng(20);
  std::uniform_int_distribution<int> counts(-40000, 40000);
  while (int(h.size()) < n) {
    const int c = counts(rng);
    // Every third value is a multiple of 0.0005, so an odd count lands on half a unit of 0.001: 7
    // gives 0.0035, or 3.5 units. The others fall at uneven fractions of a unit.
    h.push_back(h.size() % 3 == 0 ? float(c) * 0.0005f : float(c) * 0.00137f);
  }
  h.resize(size_t(n));
  return h;
}

// Both shapes share pitch 0.5, origin (-3, 2) and bottom -20, which the header and box checks in
// RoundTripTable rely on. Change them there as well.
void build(const Shape& s) {
  const std::vector<float> h = cut_heights(s.nx * s.ny);
  if (s.uncut) {
    make_work(s.nx, s.ny, 0.5, -3.0, 2.0, -20.0, [](int) { return 7.25f; }, nullptr, nullptr,
              1);
  } else {
    // The cell byte wraps past 255: node 36 gets 253 and node 37 gets 4. Line numbers rise by 3
    // from 1000, so a shifted or swapped array shows at the first node compared.
    make_work(
        s.nx, s.ny, 0.5, -3.0, 2.0, -20.0, [&](int i) { return h[size_t(i)]; },
        [](int i) { return uint8_t(i * 7 + 1); }, [](int i) { return 1000 + i * 3; });
  }
}

// Runs 48 cases: 4 levels, 2 value types, 3 shapes and 2 forms. Each saves a work, checks the
// bytes with the independent reader, then loads the file and compares it with copies taken before
// the save.
TEST_F(WorkFileTest, RoundTripTable) {
  for (const Level& level : kLevels)
    for (int integer : {0, 1})
      for (const Shape& shape : kShapes)
        for (bool compressed : {false, true}) {
          SCOPED_TRACE(std::string(shape.name) + " level " + std::to_string(level.save_level) +
                       " lines " + std::to_string(level.keep_lines) +
                       (integer ? " INT" : " REAL") + (compressed ? " DMFZ" : " DMF"));
          reset_work_file_records();
          DmfDataSettings.save_level = level.save_level;
          DmfDataSettings.keep_line_numbers = level.keep_lines;
          DmfDataSettings.integer_values = integer;
          build(shape);
          const int n = WorkModel.node_count;
          // Copies, not pointers: the grid is freed before the load, and the loaded values still
          // have to be compared with what was saved.
          std::vector<float> heights(WorkModel.heights, WorkModel.heights + n);
          std::vector<uint8_t> cells(WorkModel.cells, WorkModel.cells + n);
          std::vector<int32_t> lines;
          if (WorkModel.line_numbers) lines.assign(WorkModel.line_numbers, WorkModel.line_numbers + n);
          const double low = WorkModel.low_z;

          // Nothing but the file name differs between the two saves, so its ending is what selects
          // the plain or the compressed form.
          const std::string plain = dir.file("w.DMF"), packed = dir.file("w.DMFZ");
          ASSERT_EQ(command_line_save(plain), 1);
          const std::string bytes = read_file_bytes(plain);
          if (compressed) {
            ASSERT_EQ(command_line_save(packed), 1);
            std::string unpacked;
            ASSERT_TRUE(read_container_independently(read_file_bytes(packed), unpacked));
            // The container must hold exactly the plain file's bytes, so the byte checks that
            // follow count for both forms.
            EXPECT_EQ(unpacked, bytes);
          }

          // The file as the byte table says.
          const PlainFile f = read_plain_independently(bytes);
          ASSERT_TRUE(f.complete) << bytes.size();
          EXPECT_EQ(f.magic, "QUARVE          ");
          EXPECT_EQ(f.nx, shape.nx);
          EXPECT_EQ(f.ny, shape.ny);
          EXPECT_EQ(f.reserved, 2);
          EXPECT_EQ(f.pitch, 0.5);
          EXPECT_EQ(f.pitch_repeat, 0.5);
          // The header holds the unit as a double widened from the float 0.001f, hence the long
          // digits; a plain 0.001 would not compare equal. Zero marks real heights.
          EXPECT_EQ(f.unit, integer ? 0.0010000000474974513 : 0.0);
          EXPECT_EQ(f.content, level.content);
          EXPECT_EQ(f.layout, shape.uncut ? 1 : 0);
          EXPECT_EQ(f.block[9], -3.0);
          EXPECT_EQ(f.block[10], 2.0);
          EXPECT_EQ(f.block[11], 0.0);
          EXPECT_EQ(f.trailer0, 0);
          EXPECT_EQ(f.trailer1, 1);
          const float unit = 0.001f;
          // Values are compared as raw 32-bit words: a real height by its bit pattern, an integer
          // one as its signed count converted to unsigned. No float tolerance can hide a
          // difference.
          auto stored = [&](float h) {
            return integer ? uint32_t(expected_count(h, unit)) : std::bit_cast<uint32_t>(h);
          };
          ASSERT_EQ(f.values.size(), shape.uncut ? 1u : size_t(n));
          for (size_t i = 0; i < f.values.size(); ++i)
            ASSERT_EQ(f.values[i], stored(heights[i])) << i;
          // The conversion cuts toward zero, so half a unit is subtracted to round a negative
          // bottom to the nearest count: -20 gives about -20000.5, which becomes -20000.
          const uint32_t bottom = integer ? uint32_t(int32_t(low / double(unit) - 0.5))
                                          : std::bit_cast<uint32_t>(float(low));
          EXPECT_EQ(f.bottom, bottom);
          EXPECT_EQ(f.cells.size(), level.content >= 1 ? f.values.size() : 0u);
          EXPECT_EQ(f.lines.size(), level.content >= 2 ? f.values.size() : 0u);
          for (size_t i = 0; i < f.cells.size(); ++i) ASSERT_EQ(f.cells[i], cells[i]);
          for (size_t i = 0; i < f.lines.size(); ++i) ASSERT_EQ(f.lines[i], lines[i]);
          size_t expected_size = 0;
          // Header 156, one value 4 and trailer 12 make 172; the single cell byte adds 1 and the
          // single line number 4.
          if (shape.uncut) expected_size = 172 + (level.content >= 1) + 4 * (level.content >= 2);
          // For 3x2 the six values take 24 bytes: 156 + 24 + 12 = 192. Six cell bytes make 198,
          // and six line numbers of 4 bytes make 222. The 37x23 shape keeps 0 and its size is not
          // checked.
          if (shape.nx == 3) expected_size = level.content == 5 ? 222 : level.content == 1 ? 198 : 192;
          if (expected_size) {
            EXPECT_EQ(bytes.size(), expected_size);
          }
          if (integer && shape.nx == 3) {
            EXPECT_EQ(int32_t(f.values[0]), 1000);
            EXPECT_EQ(int32_t(f.values[1]), -2500);
            EXPECT_EQ(int32_t(f.values[2]), 0);
            EXPECT_EQ(int32_t(f.values[3]), 2);
            EXPECT_EQ(int32_t(f.values[4]), 123457);
          }

          // The production reader on a fresh start.
          free_work_grid();
          WorkModel = {};
          DmfStream = {};
          // Mind the return values: the load reports success as 0, the save as 1.
          ASSERT_EQ(command_line_load(compressed ? packed : plain), 0);
          EXPECT_TRUE(SideEffects.boxes.empty());
          const WorkModelRecord& w = WorkModel;
          ASSERT_EQ(w.nx, shape.nx);
          ASSERT_EQ(w.ny, shape.ny);
          EXPECT_EQ(w.state, shape.uncut ? 1 : 2);
          EXPECT_EQ(w.origin_x, -3.0);
          EXPECT_EQ(w.origin_y, 2.0);
          EXPECT_EQ(w.pitch, 0.5);
          EXPECT_EQ(DmfStream.integer_heights, integer);
          // An integer file gives back the rounded count times the unit, so 123.4567 returns as
          // 123457 * 0.001f and the lost fraction is expected.
          auto read_back = [&](float h) {
            return integer ? float(expected_count(h, unit)) * unit : h;
          };
          // Starts below any height used here and follows the values as read back, since top_z
          // must match the loaded grid and not the unrounded originals.
          float top = -99999.0f;
          for (int i = 0; i < n; ++i) {
            // For an uncut file the one stored value must have been spread over all n nodes, so
            // each node is compared with entry 0.
            const float want = read_back(heights[shape.uncut ? 0 : size_t(i)]);
            ASSERT_EQ(std::bit_cast<uint32_t>(w.heights[i]), std::bit_cast<uint32_t>(want)) << i;
            top = std::max(top, want);
            ASSERT_EQ(w.cells[i], level.content >= 1 ? cells[shape.uncut ? 0 : size_t(i)] : 0) << i;
            // Kept line numbers get an array even when the file has none, filled with 0; when they
            // are not kept the pointer stays null, whatever the file holds.
            if (level.keep_lines) {
              ASSERT_NE(w.line_numbers, nullptr);
              ASSERT_EQ(w.line_numbers[i],
                        level.content >= 2 ? lines[shape.uncut ? 0 : size_t(i)] : 0) << i;
            } else {
              ASSERT_EQ(w.line_numbers, nullptr);
            }
          }
          EXPECT_EQ(w.top_z, double(top));
          EXPECT_EQ(WorkBox.zmax, w.top_z);
          // Nodes stand on the box edges, so the width is nx - 1 steps: 3 nodes at 0.5 from -3 end
          // at -2.
          EXPECT_EQ(WorkBox.xmax, -3.0 + (shape.nx - 1) * 0.5);
          const float want_low = integer ? float(int32_t(low / double(unit) - 0.5)) * unit : float(low);
          EXPECT_EQ(w.low_z, double(want_low));
          EXPECT_EQ(w.bottom_z, double(want_low));
          EXPECT_EQ(WorkBox.zmin, double(want_low));
          EXPECT_FALSE(file_exists(temp_dmf_path()));
        }
}

// The same kind of file that loads as state 1 in RoundTripTable must come up as state 2 in share
// mode, with the value filled in up to the last of the 12 nodes.
TEST_F(WorkFileTest, UniformFileInShareModeIsCut) {
  make_work(4, 3, 1.0, 0, 0, -5, [](int) { return 3.0f; }, nullptr, nullptr, 1);
  ASSERT_EQ(command_line_save(dir.file("u.dmf")), 1);
  free_work_grid();
  WorkModel = {};
  DmfDataSettings.share_mode = 1;
  DmfDataSettings.share_name = test_share_name("dmf");
  ASSERT_EQ(command_line_load(dir.file("u.dmf")), 0);
  EXPECT_EQ(WorkModel.state, 2);
  EXPECT_EQ(WorkModel.heights[11], 3.0f);
  free_work_grid();
}

// A hand-built file: the header fields, then the data and trailer as given.
std::string hand_file(const double block[12], int nx, int ny, double pitch, double unit,
                      int content, int layout, const std::string& data, uint32_t bottom) {
  std::string b(156, '\0');
  std::memcpy(b.data(), "QUARVE          ", 16);
  for (int i = 0; i < 12; ++i) put_field<double>(b, 16 + 8 * size_t(i), block[i]);
  put_field<int32_t>(b, 112, nx);
  put_field<int32_t>(b, 116, ny);
  put_field<int32_t>(b, 120, 2);
  put_field<double>(b, 124, pitch);
  put_field<double>(b, 132, pitch);
  put_field<double>(b, 140, unit);
  put_field<int32_t>(b, 148, content);
  put_field<int32_t>(b, 152, layout);
  b += data;
  std::string t(12, '\0');
  put_field<int32_t>(t, 0, 0);
  put_field<int32_t>(t, 4, 1);
  put_field<uint32_t>(t, 8, bottom);
  return b + t;
}

template <class T>
std::string words(const std::vector<T>& v) {
  return bytes_of(v.data(), v.size() * sizeof(T));
}

// Nine orientation entries, then the origin at indexes 9 to 11, which are file offsets 88, 96 and
// 104. Indexes 3 and 7 are 0, so an origin taken from the wrong place shows.
constexpr double kIdentityBlock[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 4.5, -6.0, -9.0};
// A turned orientation whose origin stands at offsets 40, 72 and 104.
constexpr double kTurnedBlock[12] = {0, -1, 0, 5.5, 1, 0, 0, -3.25, 0, 0, 1, -7.0};

TEST_F(WorkFileTest, HandBuiltFilesReadRight) {
  // Turned orientation: the origin from the last column of the 3-by-4 matrix.
  const std::vector<float> h = {1, 2, 3, 4, 5, 6};
  dir.write("turned.dmf", hand_file(kTurnedBlock, 3, 2, 0.25, 0.0, 0, 0, words(h),
                                    std::bit_cast<uint32_t>(-1.5f)));
  ASSERT_EQ(command_line_load(dir.file("turned.dmf")), 0);
  EXPECT_EQ(WorkModel.origin_x, 5.5);
  EXPECT_EQ(WorkModel.origin_y, -3.25);
  EXPECT_EQ(WorkBox.xmin, 5.5);
  EXPECT_EQ(WorkModel.bottom_z, -1.5);
  EXPECT_EQ(WorkModel.heights[5], 6.0f);
  EXPECT_EQ(DmfStream.orientation_block[1], -1.0);

  // Integer heights in 0.01 with line numbers while they are not kept: the line numbers
  // are consumed (the trailer still gives the bottom) and the unit is the file's.
  reset_work_file_records();
  DmfDataSettings.keep_line_numbers = 0;
  const std::vector<int32_t> counts = {100, -250, 0, 7, 12345, -1};
  // If the line numbers were not skipped, 11, 12 and 13 would be taken for the trailer and the
  // bottom would come out as 0.13 instead of -3.
  std::string data = words(counts) + std::string("\x01\x02\x03\x04\x05\x06", 6) +
                     words(std::vector<int32_t>{11, 12, 13, 14, 15, 16});
  dir.write("int.dmf", hand_file(kIdentityBlock, 3, 2, 1.0, double(0.01f), 5, 0, data,
                                 uint32_t(-300)));
  ASSERT_EQ(command_line_load(dir.file("int.dmf")), 0);
  EXPECT_EQ(WorkModel.line_numbers, nullptr);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(WorkModel.heights[i], float(counts[size_t(i)]) * 0.01f);
  EXPECT_EQ(WorkModel.cells[5], 6);
  EXPECT_EQ(WorkModel.bottom_z, double(-300.0f * 0.01f));
  EXPECT_EQ(WorkModel.origin_x, 4.5);
  EXPECT_EQ(WorkModel.origin_y, -6.0);
  EXPECT_EQ(DmfStream.unit, 0.01f);
  EXPECT_EQ(DmfStream.integer_heights, 1);
}

// Reading just the heights of another file must not disturb what the next save writes. The file
// differs from the defaults in unit, value type and orientation, so any leak into DmfStream shows
// in the last four checks.
TEST_F(WorkFileTest, HeightsOnlyReadLeavesTheWritersBlockAndUnit) {
  const std::vector<int32_t> counts = {100, -250, 0, 7, 12345, -1};
  dir.write("int.dmf", hand_file(kTurnedBlock, 3, 2, 1.0, double(0.01f), 0, 0, words(counts),
                                 0));
  ASSERT_EQ(open_dmf_for_read(dir.file("int.dmf")), 1);
  double origin[3];
  int nx = 0, ny = 0;
  ASSERT_EQ(read_dmf_header(origin, &nx, &ny), 3);
  // The caller provides room for nx * ny heights before the read; 6 matches the 3x2 file.
  std::vector<float> out(6);
  double pitch = 0;
  ASSERT_EQ(read_dmf_heights(nx, ny, &pitch, out.data()), 1);
  close_dmf();
  EXPECT_EQ(pitch, 1.0);
  EXPECT_EQ(out[4], 12345.0f * 0.01f);
  EXPECT_EQ(DmfStream.unit, 0.001f);
  EXPECT_EQ(DmfStream.integer_heights, 0);
  EXPECT_EQ(DmfStream.orientation_block[0], 1.0);
  EXPECT_EQ(DmfStream.orientation_block[3], 0.0);
}

TEST_F(WorkFileTest, TurnedFileSavedAndReadKeepsTheWorkOrigin) {
  const std::vector<float> h = {1, 2, 3, 4, 5, 6};
  dir.write("turned.dmf", hand_file(kTurnedBlock, 3, 2, 0.25, 0.0, 0, 0, words(h), 0));
  ASSERT_EQ(command_line_load(dir.file("turned.dmf")), 0);
  // The work moves (as a move edit moves it), then is saved and read again.
  WorkModel.origin_x = 1.25;
  WorkModel.origin_y = -0.75;
  ASSERT_EQ(command_line_save(dir.file("again.dmf")), 1);
  const PlainFile f = read_plain_independently(read_file_bytes(dir.file("again.dmf")));
  // In a turned block the current origin goes to indexes 3 and 7, where the load looks for it.
  // Index 11, which was -7 in the file read, is written as 0.
  EXPECT_EQ(f.block[3], 1.25);
  EXPECT_EQ(f.block[7], -0.75);
  EXPECT_EQ(f.block[11], 0.0);
  EXPECT_EQ(f.block[1], -1.0);  // the orientation is written back
  ASSERT_EQ(command_line_load(dir.file("again.dmf")), 0);
  EXPECT_EQ(WorkModel.origin_x, 1.25);
  EXPECT_EQ(WorkModel.origin_y, -0.75);
}

TEST_F(WorkFileTest, GridComparison) {
  // Matches the pitch, the node counts and the X and Y origin of kIdentityBlock, so each case
  // below departs from the work in one respect, or within tolerance.
  make_work(3, 2, 0.25, 4.5, -6.0, 0, [](int) { return 1.0f; });
  const std::vector<float> h(6, 1.0f);
  // Results: 0 compatible, 2 origin, 3 node counts, 4 pitch. The origin may differ by up to about
  // 0.001, while the pitch must be equal to the last bit.
  struct Case {
    const char* name;
    double dx, dy;
    int nx;
    double pitch;
    int result;
  } cases[] = {
      {"same", 0, 0, 3, 0.25, 0},
      {"origin within 0.001", 0.0009, -0.0009, 3, 0.25, 0},
      {"origin X beyond", 0.0011, 0, 3, 0.25, 2},
      {"origin Y beyond", 0, -0.0011, 3, 0.25, 2},
      {"node counts", 0, 0, 4, 0.25, 3},
      {"pitch one step off", 0, 0, 3, std::nextafter(0.25, 1.0), 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double block[12];
    std::memcpy(block, kIdentityBlock, sizeof block);
    block[9] += c.dx;
    block[10] += c.dy;
    const std::vector<float> hh(size_t(c.nx) * 2, 1.0f);
    dir.write("g.dmf", hand_file(block, c.nx, 2, c.pitch, 0.0, 0, 0, words(hh), 0));
    EXPECT_EQ(check_dmf_grid_compatible(dir.file("g.dmf")), c.result);
  }
  // A file that cannot be opened has its own result, 1, apart from the mismatches.
  EXPECT_EQ(check_dmf_grid_compatible(dir.file("missing.dmf")), 1);
  // The compared files carry 4.5 at this index, so 0 shows that the comparison left the writer's
  // block alone.
  EXPECT_EQ(DmfStream.orientation_block[9], 0.0);
}

TEST_F(WorkFileTest, ClampToBottom) {
  // The heights run from -4 to 1 over a bottom of -2: two are raised, the third already lies on
  // the bottom and the last must stay as it is.
  make_work(3, 2, 1.0, 0, 0, -2.0, [](int i) { return float(i) - 4.0f; });
  clamp_heights_to_bottom();
  EXPECT_EQ(WorkModel.heights[0], -2.0f);
  EXPECT_EQ(WorkModel.heights[1], -2.0f);
  EXPECT_EQ(WorkModel.heights[2], -2.0f);
  EXPECT_EQ(WorkModel.heights[5], 1.0f);
}

TEST(DmfCounts, RoundingAndSaturation) {
  EXPECT_EQ(dmf_height_count(1.0f, 0.001f), 1000);
  EXPECT_EQ(dmf_height_count(-2.5f, 0.001f), -2500);
  EXPECT_EQ(dmf_height_count(0.0f, 0.001f), 0);
  EXPECT_EQ(dmf_height_count(0.0025f, 0.001f), 2);
  EXPECT_EQ(dmf_height_count(123.4567f, 0.001f), 123457);
  // 1e30 / 0.001 is far outside 32 bits, and converting such a float to an integer is undefined in
  // C++, so the count has to stop at the limits.
  EXPECT_EQ(dmf_height_count(1e30f, 0.001f), INT32_MAX);
  EXPECT_EQ(dmf_height_count(-1e30f, 0.001f), INT32_MIN);
}

}  // namespace

// The cutting-monitoring data with the sub-steps fed by hand: the text lines, and the
// binary records read back by a decoder of their own.
#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include "engine/tool_profile.h"
#include "records/nc_codes.h"
#include "run/nc_output.h"
#include "run/run_fixture.h"
#include "platform/files.h"
#include "records/engine_cut.h"
#include "records/run.h"
#include "records/run_reports.h"
#include "run/run_interfaces.h"

namespace {

// Reads the binary form: the header, then the records with the fields their flags name.
struct Decoder {
  std::string bytes;
  // Offset of the next unread byte; it equals bytes.size() once the whole file has been decoded.
  size_t at = 0;
  bool failed = false;

  // Copies the next sizeof(T) bytes and moves on. When too few are left it sets failed, returns
  // zero and leaves the offset alone, so a test can check failed once at the end. The fields are
  // packed without padding, which is why they are copied and not read through a cast pointer.
  template <class T>
  T take() {
    T v{};
    if (at + sizeof(T) > bytes.size()) {
      failed = true;
      return v;
    }
    std::memcpy(&v, bytes.data() + at, sizeof(T));  // the test host is little-endian
    at += sizeof(T);
    return v;
  }
  // The two flag bytes as read, the record with its changes merged in, and the bytes it took in
  // the file.
  struct Record {
    uint8_t first = 0, second = 0;
    CutDataRecord r;
    size_t size = 0;
  };
  // A record holds only the fields that changed, so decoding starts from the previous values and
  // overwrites the flagged ones. Both flag bytes come first, then the fields in the order of the
  // lines below; that order is the file's layout and must not be rearranged.
  Record record(const CutDataRecord& previous) {
    Record out;
    const size_t start = at;
    out.r = previous;
    out.first = take<uint8_t>();
    out.second = take<uint8_t>();
    if (out.first & 0x01) out.r.tool = take<uint16_t>();
    if (out.first & 0x02) out.r.line = take<int32_t>();
    if (out.first & 0x04) out.r.motion = take<uint8_t>();
    if (out.first & 0x08) out.r.x = take<float>();
    if (out.first & 0x10) out.r.y = take<float>();
    if (out.first & 0x20) out.r.z = take<float>();
    if (out.first & 0x40) out.r.feed = take<int32_t>();
    if (out.first & 0x80) out.r.direction = take<uint8_t>();
    if (out.second & 0x01) out.r.rate = take<float>();
    if (out.second & 0x02) out.r.output_feed = take<int32_t>();
    out.size = at - start;
    return out;
  }
};

struct CutDataTest : RunTest {
  void SetUp() override {
    RunTest::SetUp();
    make_work();
    ControllerDef.unit_count = 1000;
    ControllerDef.decimal_point_mode = 1;
    ControllerDef.eor_char = '%';
    // Three feeds around two thresholds: the rate 1800 lies between 1500 and 2000 and gives F200,
    // and the rate 0 gives F300.
    ToolFeedTable& t = CurrentTool.feed_table;
    t.defined[0] = 1;
    t.count[0] = 2;
    t.feeds[0][0] = 100, t.feeds[0][1] = 200, t.feeds[0][2] = 300;
    t.thresholds[0][0] = 2000, t.thresholds[0][1] = 1500;
    OptFeedRange.lowest = 100;
    OptFeedRange.highest = 300;
    OptimizeSettings.opt_nc = 0;
    OptimizeSettings.opt_aircut = 0;
    OptimizeSettings.opt_cut = 1;
    CurrentTool.number = 1;
    ToolPosition = {0, 0, 50};
    RunState.optimise_output = 1;
  }
  // Sets the state of one sub-step, then records it, since the recorder takes these values from
  // the shared records. A direction of 0 or more counts as cutting; -1 is an air move.
  static void step(int line, int motion, double feed, std::array<double, 3> at, double rate,
                   int index = 1, int direction = 0, double moment = 0.0) {
    NcSourceState.file_line = line;
    NcSourceState.move_line = line;
    NcModalState.motion = motion;
    NcModalState.feed = feed;
    ToolPosition = at;
    SubStepState.volume_rate = rate;
    SubStepState.moment_rate = moment;
    CutStepResult.cut_direction = direction;
    record_move_for_nc_output(direction >= 0 ? 1 : 0, index);
  }
  static void g92(double x, double y, double z) {
    NcMove.start = {x, y, z};
    write_nc_output_headers();
  }
  // What the first record is compared with when no G92 came before it: tool 1, the start position
  // and direction 255.
  static CutDataRecord opening() {
    CutDataRecord r;
    r.tool = 1;
    r.motion = 92;
    r.x = 0, r.y = 0, r.z = 50;
    r.direction = 255;
    return r;
  }
};

TEST_F(CutDataTest, TextLinesUnderACommaLocale) {
  const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  OptimizeSettings.cut_data = 1;
  open_nc_outputs();
  // The feed 500.7 appears as F500 in the text, cut off and not rounded.
  step(3, 1, 500.7, {5, 0, -1}, 1800, 1);
  step(3, 1, 500.7, {6, 0, -1}, 0, 2, 2);
  write_cut_data_tool(5);
  step(4, 0, 500, {6, 0, 20}, 0, 1, -1);
  NcModalState.motion = kMotionNurbs;
  // With this machine type the G92 line shows X1 as X2.000000, while the sub-step after it keeps
  // X1.000000.
  OutputDataSettings.machine_type = 2;
  g92(1, 2, 3);
  step(5, kMotionNurbs, 300, {1, 2, 3}, 0, 1, 3);
  close_nc_outputs();
  // The locale belongs to the whole process, so it goes back to C before the checks and the tests
  // that follow.
  std::setlocale(LC_NUMERIC, "C");
  EXPECT_EQ(dir->read("CUTDATA.TXT"),
            "%\n"
            "N3(0001)G01X5.000000Y0.000000Z-1.000000F500(A1800.000000F200)\n"
            "N3(0002)G01X6.000000Y0.000000Z-1.000000F500(U0.000000F300)\n"
            "T05\n"
            "N4(0001)G00X6.000000Y0.000000Z20.000000(N)\n"
            "G92X2.000000Y2.000000Z3.000000\n"
            "N5(0001)NURBSX1.000000Y2.000000Z3.000000F300(D0.000000F300)\n"
            "%\n");
  if (!comma) GTEST_SKIP() << "no comma locale here; the text was checked in C";
}

TEST_F(CutDataTest, BinaryRecordsCarryTheChangedFields) {
  for (int torque : {0, 1}) {
    SCOPED_TRACE(torque);
    OptimizeSettings.cut_data = 3;
    // v_value selects the stored rate, 1800 or 77. The output feed is 200 in both rounds, although
    // 77 lies below both thresholds, so it still follows the volume rate.
    OptimizeSettings.v_value = torque;
    // The previous round left the tool at (7, 8, 9), and the header takes the position at opening.
    ToolPosition = {0, 0, 50};
    open_nc_outputs();
    step(3, 1, 500, {5, 0, -1}, 1800, 1, 0, 77.0);
    step(3, 1, 500, {5, 0, -1}, 1800, 1, 0, 77.0);  // a repeat
    g92(7, 8, 9);  // later: only the comparison
    step(4, 1, 500, {7, 8, 9}, 1800, 1, 0, 77.0);
    close_nc_outputs();

    Decoder d{dir->read("CUTDATA.BIN")};
    EXPECT_EQ(d.take<float>(), 0.0f);
    EXPECT_EQ(d.take<float>(), 0.0f);
    EXPECT_EQ(d.take<float>(), 50.0f);
    Decoder::Record first = d.record(opening());
    // 0xEE leaves out 0x01 and 0x10, as the tool is still 1 and Y still 0. The size is 2 flag
    // bytes, 18 for line, motion, X, Z, feed and direction, and 8 for rate and output feed: 28.
    EXPECT_EQ(first.first, 0xEE);
    EXPECT_EQ(first.second, 0x03);
    EXPECT_EQ(first.size, 28u);
    EXPECT_EQ(first.r.line, 3);
    EXPECT_EQ(first.r.motion, 1);
    EXPECT_EQ(first.r.x, 5.0f);
    EXPECT_EQ(first.r.y, 0.0f);
    EXPECT_EQ(first.r.z, -1.0f);
    EXPECT_EQ(first.r.feed, 500);
    EXPECT_EQ(first.r.direction, 0);
    EXPECT_EQ(first.r.rate, torque ? 77.0f : 1800.0f);
    EXPECT_EQ(first.r.output_feed, 200);
    Decoder::Record repeat = d.record(first.r);
    EXPECT_EQ(repeat.first, 0);
    EXPECT_EQ(repeat.second, 0);
    EXPECT_EQ(repeat.size, 2u);
    // Compared with the G92 point, not the last record's position.
    Decoder::Record after = d.record(first.r);
    // Only the line differs from the G92 point; against the last record's (5, 0, -1) the flags
    // would be 0x3A. The decoder was given that last record, so the position in after.r is still
    // the old one.
    EXPECT_EQ(after.first, 0x02);
    EXPECT_EQ(after.second, 0);
    EXPECT_EQ(after.r.line, 4);
    EXPECT_FALSE(d.failed);
    // No byte is left over: 12 for the header and 28, 2 and 6 for the records make 48.
    EXPECT_EQ(d.at, d.bytes.size());
  }
  // A G92 before the first record sets the header; the air moves carry direction 255.
  ToolPosition = {0, 0, 50};
  open_nc_outputs();
  g92(1, 2, 3);
  // X and Y repeat the G92 point, so of the position only Z is written.
  step(2, 0, 0, {1, 2, 10}, 0, 1, -1);
  close_nc_outputs();
  Decoder d{dir->read("CUTDATA.BIN")};
  EXPECT_EQ(d.take<float>(), 1.0f);
  EXPECT_EQ(d.take<float>(), 2.0f);
  EXPECT_EQ(d.take<float>(), 3.0f);
  CutDataRecord before = opening();
  before.x = 1, before.y = 2, before.z = 3;
  Decoder::Record air = d.record(before);
  EXPECT_EQ(air.first, 0x02 | 0x04 | 0x20);  // line, motion 0, Z; the direction stays 255
  EXPECT_EQ(air.r.direction, 255);
  EXPECT_EQ(d.at, d.bytes.size());
}

}  // namespace

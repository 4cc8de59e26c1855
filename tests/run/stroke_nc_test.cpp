// The NC program of the painted strokes: the lines of one and two strokes, the end-of-record
// line, the single-precision products, an empty buffer, a failed write and kCmdPaintPathOutput.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "app/menu_commands.h"
#include "platform/files.h"
#include "platform/side_effects.h"
#include "records/app_hand_tool.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/nc_output.h"
#include "records/reset.h"
#include "records/run.h"
#include "run/report_services.h"
#include "support/temp_dir.h"

namespace {

// Each test starts from reset global records with 1000 units per mm, so a coordinate of 1.0 is
// written as 1000 and the tool's Z of 50.0 as the retract height Z50000.
struct StrokeNcTest : ::testing::Test {
  TempDir dir;
  void SetUp() override {
    reset_all_records();
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    ControllerDef.unit_count = 1000;
    ControllerDef.eor_char = '%';
    ToolPosition = {1.0, 2.0, 50.0};
    NcOutputState.stroke_nc_path = dir.file("stroke.nc");
  }
  void TearDown() override {
    // The failure injection and the records are global, so they are cleared here even when a test
    // stopped early at a failed ASSERT; otherwise the next test would inherit them.
    files_inject_commit_failures(0);
    side_effects_reset();
    reset_all_records();
  }
  // Points with the marker 0 on the last point of each stroke.
  static void record(const std::vector<std::vector<std::array<float, 3>>>& strokes) {
    StrokeBuffer.points.clear();
    StrokeBuffer.markers.clear();
    for (const auto& stroke : strokes)
      for (size_t i = 0; i < stroke.size(); ++i) {
        // Points are stored flat, three floats for each marker, so the count below is taken from
        // the markers and not from the floats.
        for (float v : stroke[i]) StrokeBuffer.points.push_back(v);
        // A marker of 1 says that another point of the same stroke follows: strokes of two points
        // and one point give 1, 0, 0.
        StrokeBuffer.markers.push_back(i + 1 < stroke.size() ? 1 : 0);
      }
    StrokeBuffer.count = int(StrokeBuffer.markers.size());
  }
};

TEST_F(StrokeNcTest, OneStrokeGivesTheApproachTheFeedsAndTheRetract) {
  // Products are cut off toward zero, so 12345.6 becomes 12345 and -12345.6 becomes -12345, not
  // -12346. The approach height is the first point's Z plus 5 mm: 4350 + 5000 = 9350.
  record({{{12.3456f, -12.3456f, 4.35f}, {13.0f, -12.0f, 4.0f}, {14.5f, -11.25f, 3.5f}}});
  ASSERT_EQ(write_paint_path_nc(), 1);
  // 4.35f * 1000f drops to 4350 in single precision; the product in double gives 4349.
  EXPECT_EQ(dir.read("stroke.nc"),
            "%\n"
            "G92X0Y0Z50000\n"
            "G00X12345Y-12345\n"
            "Z9350\n"
            "G01X12345Y-12345Z4350\n"
            "X13000Y-12000Z4000\n"
            "X14500Y-11250Z3500\n"
            "G00Z50000\n"
            "X0Y0\n"
            "%\n");
  EXPECT_TRUE(SideEffects.boxes.empty());
}

TEST_F(StrokeNcTest, TwoStrokesRetractBetweenThemAndABlankEorWritesNoEorLine) {
  ControllerDef.eor_char = ' ';
  ToolPosition[2] = 20.0009;  // the tool's Z from the double position: 20000
  // Each stroke gets its own approach height, -500 + 5000 = 4500 and -1250 + 5000 = 3750. The
  // second stroke has a single point and still gets its approach, one feed and the retract.
  record({{{1.0f, 2.0f, -0.5f}, {2.0f, 2.0f, -0.5f}}, {{-3.0f, 4.0f, -1.25f}}});
  ASSERT_EQ(write_paint_path_nc(), 1);
  EXPECT_EQ(dir.read("stroke.nc"),
            "G92X0Y0Z20000\n"
            "G00X1000Y2000\n"
            "Z4500\n"
            "G01X1000Y2000Z-500\n"
            "X2000Y2000Z-500\n"
            "G00Z20000\n"
            "X-3000Y4000\n"
            "Z3750\n"
            "G01X-3000Y4000Z-1250\n"
            "G00Z20000\n"
            "X0Y0\n");
}

TEST_F(StrokeNcTest, NoPointsWritesNoFile) {
  record({});
  // An empty buffer returns 0 like a failed write, but without a message box.
  EXPECT_EQ(write_paint_path_nc(), 0);
  EXPECT_FALSE(file_exists(dir.file("stroke.nc")));
  EXPECT_TRUE(SideEffects.boxes.empty());
}

TEST_F(StrokeNcTest, AFailedWriteKeepsTheOldFileAndSaysWriteProtect) {
  dir.write("stroke.nc", "old\n");
  record({{{1.0f, 1.0f, 1.0f}}});
  // Only one commit is made to fail; the second write below has to fail on its own, through the
  // missing folder.
  files_inject_commit_failures(1, ENOSPC);
  EXPECT_EQ(write_paint_path_nc(), 0);
  EXPECT_EQ(dir.read("stroke.nc"), "old\n");
  ASSERT_EQ(SideEffects.boxes.size(), 1u);
  EXPECT_EQ(SideEffects.boxes[0].text, "書き込み保護されています\nNo space left on device");
  EXPECT_EQ(SideEffects.boxes[0].caption, dir.file("stroke.nc"));
  // A folder that does not exist: the same box with its own cause, nothing created.
  NcOutputState.stroke_nc_path = dir.file("none/stroke.nc");
  EXPECT_EQ(write_paint_path_nc(), 0);
  ASSERT_EQ(SideEffects.boxes.size(), 2u);
  EXPECT_EQ(SideEffects.boxes[1].text, "書き込み保護されています\nNo such file or directory");
}

TEST_F(StrokeNcTest, PaintPathOutputAsksInTheNcFolderAndCancelWritesNothing) {
  // With a point recorded there is something to write, so the missing file after Cancel is due to
  // the dialog and not to an empty buffer.
  record({{{1.0f, 1.0f, 1.0f}}});
  NcOutputState.stroke_nc_path = "quarve";
  NcDataSettings.nc_folder = dir.path;
  SideEffects.scripted_file_names.push_back("");  // Cancel
  dispatch_menu_command(nullptr, kCmdPaintPathOutput, 0);
  ASSERT_EQ(SideEffects.file_dialogs.size(), 1u);
  EXPECT_EQ(SideEffects.file_dialogs[0].save, 1);
  EXPECT_EQ(SideEffects.file_dialogs[0].folder, dir.path);
  EXPECT_EQ(SideEffects.file_dialogs[0].name, "quarve");
  // Cancel must leave the stored path alone, while an accepted name replaces it, as the second
  // half checks.
  EXPECT_EQ(NcOutputState.stroke_nc_path, "quarve");
  EXPECT_FALSE(file_exists(dir.file("quarve")));

  SideEffects.scripted_file_names.push_back(dir.file("out.nc"));
  dispatch_menu_command(nullptr, kCmdPaintPathOutput, 0);
  EXPECT_EQ(NcOutputState.stroke_nc_path, dir.file("out.nc"));
  // The first 16 characters are the end-of-record line and the G92 line, with both line ends.
  EXPECT_EQ(dir.read("out.nc").substr(0, 16), "%\nG92X0Y0Z50000\n");
}

}  // namespace

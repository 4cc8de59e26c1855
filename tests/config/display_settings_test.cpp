// The settings written at exit (byte-exact INI goldens, one replacement of the file), the
// INI number format, and the colour file reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "config/display_settings.h"
#include "config/outbound.h"
#include "config/settings.h"
#include "config/shell_operations.h"
#include "platform/files.h"
#include "platform/window.h"
#include "records/workfile.h"
#include "settings_fixture.h"
#include "support/save_targets.h"

namespace {

// Checks the text that save_display_settings leaves in an INI, and the colours that
// read_color_file puts into ColorWorkingCopy. The code under test takes its input from shared
// records, so SetUp gives them known values after the base set-up has run, and each save test then
// sets the SaveSettings fields it needs. The saved INI is compared as a whole string, so section
// order, key order and line ends all count. TearDown destroys the window that make_window left in
// the fixture and clears injected failures before the base tear-down.
class DisplaySettingsTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    AppPaths.ini_path = dir.file("quarve.ini");
    // Each entry gets its own colour, entry 9 being (9,18,27), so a key written from the wrong
    // index changes the golden text.
    for (int i = 0; i < COLOR_COUNT; ++i) ColorTable[size_t(i)] = make_color(i, 2 * i, 3 * i);
    WorkBox = {0, 0, -10, 100.5, 50, 0};
    // In the goldens, -1 on the first axis is written as LEFT, 1 on the second as BACK and 0 as
    // CENTER; 1 on the third axis is TOP.
    DmfDataSettings.initial_size2_side = {-1, 1, 0};
    DmfDataSettings.initial_size2_length = {100, 200, 50};
    DmfDataSettings.initial_size2_offsets = {{{0, 0}, {0, 0}, {0, 0}}};
  }
  void TearDown() override {
    if (window) destroy_window(window);
    // Clears a failure that a test injected but did not use up, which would otherwise hit a commit
    // in a later test.
    files_inject_commit_failures(0);
    SettingsTest::TearDown();
  }
  // Keeps the window in the fixture for TearDown. A second call in one test would overwrite the
  // pointer, and the first window would no longer be destroyed. The position and size come back as
  // X, Y, WIDE and HEIGHT in the saved INI.
  void* make_window(int show) {
    WindowSpec window_desc;
    window_desc.class_name = "test";
    window_desc.x = 10;
    window_desc.y = 20;
    window_desc.width = 300;
    window_desc.height = 200;
    window = create_window(window_desc);
    show_window(window, show);
    return window;
  }
  void* window = nullptr;
};

TEST_F(DisplaySettingsTest, IniNumbers) {
  // Numbers are written without an exponent even at 1e20. A whole number has no point, negative
  // zero loses its sign, and a fraction too small for the decimals kept leaves "0." with its
  // point.
  const std::pair<double, const char*> cases[] = {
      {12.5, "12.5"},  {100.0, "100"},       {-3.25, "-3.25"}, {0.0000001, "0."},
      {-0.0, "0"},     {1e15, "1000000000000000"}, {3e9, "3000000000"},
      {1e20, "100000000000000000000"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(format_ini_number(value), text) << value;
}

TEST_F(DisplaySettingsTest, PlacementAndFlagsIntoAnIniWithoutSave) {
  // The existing key is matched regardless of case and replaced where it stands, INITIAL SIZE2
  // goes in after it, and the [Save] section is added at the end with the file's CRLF line ends.
  // The work color line stays, as the colour flags are 0.
  dir.write("quarve.ini",
            "; settings\r\n[define]\r\nwork color=(1,1,1)\r\n[DMFdata]\r\n"
            "Initial Size=(0,0,0,1,1,1)\r\n");
  SaveSettings.display = 1;
  SaveSettings.view_p = 1;
  save_display_settings(make_window(SW_SHOWNORMAL));
  EXPECT_EQ(dir.read("quarve.ini"),
            "; settings\r\n[define]\r\nwork color=(1,1,1)\r\n[DMFdata]\r\n"
            "INITIAL SIZE=(0,0,-10,100.5,50,0)\r\n"
            "INITIAL SIZE2=(LEFT,100,0,0,BACK,200,0,0,CENTER,50,0,0)\r\n"
            "[Save]\r\nDISPLAY=1\r\nSHOW=1\r\nX=10\r\nY=20\r\nHEIGHT=200\r\nWIDE=300\r\n"
            "VIEW_P=1\r\nVIEW_T=0\r\nWORK COLOR=0\r\nTOOL COLOR=0\r\nLINE COLOR=0\r\n"
            "BACKGROUND=0\r\n");
  // The work size reads back unchanged.
  const DmfDataSettingsRecord before = DmfDataSettings;
  // Parsing overwrites the record, hence the copy taken before it.
  parse_initial_size2(format_initial_size2().c_str());
  EXPECT_EQ(DmfDataSettings.initial_size2_side, before.initial_size2_side);
  EXPECT_EQ(DmfDataSettings.initial_size2_length, before.initial_size2_length);
}

TEST_F(DisplaySettingsTest, ColourGroupsInOrderAndNoPlacementWhenMinimised) {
  // With every flag cleared first, only the groups switched on below can be written. No INI exists
  // yet, so the result is a new file with plain LF line ends.
  SaveSettings = {};
  SaveSettings.display = 1;
  SaveSettings.work_colors_saved = 1;
  SaveSettings.tool_colors_saved = 1;
  SaveSettings.line_colors_saved = 2;
  SaveSettings.background_saved = 1;
  DefineSettings.tool_top_color_mode = 0;
  DmfDataSettings.initial_size2_side = {0, 0, 1};
  save_display_settings(make_window(SW_MINIMIZE));
  auto c = [](int i) { return format_ini_color(make_color(i, 2 * i, 3 * i)); };
  // The pieces follow the written order, not the index order: UP-CUT is 9, DOWN-CUT 10 and
  // VERTICAL-CUT 8, and index 14 is not written. SHOW, X, Y, HEIGHT and WIDE are absent because
  // the window is minimised.
  const std::string expected =
      "[Save]\nDISPLAY=1\nVIEW_P=0\nVIEW_T=0\nWORK COLOR=1\nTOOL COLOR=1\nLINE COLOR=2\n"
      "BACKGROUND=1\n[Define]\nWORK COLOR=" + c(0) + "\nPEN1 COLOR=" + c(1) +
      "\nPEN2 COLOR=" + c(2) + "\nPEN3 COLOR=" + c(3) + "\nPEN4 COLOR=" + c(4) +
      "\nPEN5 COLOR=" + c(5) + "\nPEN6 COLOR=" + c(6) + "\nPEN7 COLOR=" + c(7) +
      "\nUP-CUT COLOR=" + c(9) + "\nDOWN-CUT COLOR=" + c(10) + "\nVERTICAL-CUT COLOR=" +
      c(8) + "\nPENKI COLOR=" + c(11) + "\nWORK COLOR2=" + c(12) +
      "\nTOOL-TOP COLOR MODE=PEN COLOR\nTOOL-TOP COLOR=" + c(13) + "\nTOOL-SIDE COLOR=" +
      c(15) + "\nARBOR COLOR=" + c(16) + "\nATTACHMENT COLOR=" + c(17) +
      "\nTOP-PATH COLOR=" + c(18) + "\nCONTROL-PATH COLOR=" + c(19) + "\nCUT-PATH COLOR=" +
      c(20) + "\nCONSTRUCTION COLOR=" + c(21) + "\nPLUS COLOR=" + c(22) +
      "\nMINUS COLOR=" + c(23) + "\nBACKGROUND=" + c(24) +
      "\n[DMFdata]\nINITIAL SIZE=(0,0,-10,100.5,50,0)\n"
      "INITIAL SIZE2=(CENTER,100,0,0,CENTER,200,0,0,TOP,50,0,0)\n";
  EXPECT_EQ(dir.read("quarve.ini"), expected);
}

TEST_F(DisplaySettingsTest, FailedWriteLeavesTheIniByteIdentical) {
  const std::string before = "[Save]\r\nDISPLAY=0\r\n; keep\r\n";
  dir.write("quarve.ini", before);
  SaveSettings.display = 1;
  // One failing commit is enough for the single save below. DISPLAY=1 differs from the file's
  // DISPLAY=0, so a write that got through would show.
  files_inject_commit_failures(1);
  save_display_settings(nullptr);
  EXPECT_EQ(dir.read("quarve.ini"), before);
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path)) ++entries;
  EXPECT_EQ(entries, 1);  // no temporary copy left
}

// An INI that is a device or a pipe (at its name or behind a link) is neither read nor
// replaced at exit: stderr says so with the cause, and the node stays.
TEST_F(DisplaySettingsTest, AnIniThatIsADeviceOrAPipeIsLeftAsItIs) {
  SaveSettings.display = 1;
  for (NodeTarget t : node_targets()) {
    SCOPED_TRACE(node_target_name(t));
    // A fresh folder for each target keeps one node from standing in the way of the next.
    TempDir folder;
    prepare_node_target(folder, "quarve.ini", t);
    AppPaths.ini_path = folder.file("quarve.ini");
    // Capture covers the save alone and must be ended by GetCapturedStderr before the next round
    // starts another, since gtest allows one stderr capture at a time.
    testing::internal::CaptureStderr();
    save_display_settings(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "The settings could not be written to " + AppPaths.ini_path +
                  ": not a regular file; it is left as it was.\n");
    EXPECT_TRUE(check_node_target(folder, "quarve.ini", t));
  }
}

TEST_F(DisplaySettingsTest, ColourFileIntoTheWorkingCopy) {
  dir.write("scheme.ctc",
            "BACKGROUND COLOR WHITE\r\npen3 color (1,2,3)\nPEN1 COLOR (9,9,9)\n"
            "PEN1 COLOR (4,5,6)\nWORK COLOR2 (7,8,9)\nno key here\nMINUS COLOR");
  // A marker value tells entries that the reader set from entries it left alone.
  ColorWorkingCopy.fill(0x123456);
  ASSERT_EQ(read_color_file(dir.file("scheme.ctc")), 1);
  // The working copy has its own order: BACKGROUND is 23 here but 24 in ColorTable, and WORK
  // COLOR2 is 8 here but 12 there.
  EXPECT_EQ(ColorWorkingCopy[23], make_color(255, 255, 255));
  EXPECT_EQ(ColorWorkingCopy[3], make_color(1, 2, 3));
  EXPECT_EQ(ColorWorkingCopy[1], make_color(4, 5, 6));  // the later line
  EXPECT_EQ(ColorWorkingCopy[8], make_color(7, 8, 9));
  EXPECT_EQ(ColorWorkingCopy[0], ColorTable[COLOR_WORK]);  // WORK COLOR2 is not WORK COLOR
  EXPECT_EQ(ColorWorkingCopy[22], 0u);                     // a key without a value
  EXPECT_EQ(ColorWorkingCopy[13], ColorTable[COLOR_TOOL_TOP]);
  // Missing: 0, the working copy untouched.
  ColorWorkingCopy.fill(0x123456);
  EXPECT_EQ(read_color_file(dir.file("missing.ctc")), 0);
  EXPECT_EQ(ColorWorkingCopy[0], 0x123456u);
}

// A line over 255 bytes is read in pieces of 255, each taken as a line: a key that begins a
// later piece gives its colour, and the first piece's key keeps its value.
TEST_F(DisplaySettingsTest, ColourFileLongLinesInPieces) {
  const std::string pad(255, ' ');
  // The PEN2 line has 321 bytes, so its second piece is 66 blanks. PEN3 follows exactly 255 blanks
  // and PEN5 follows 510 characters, so each begins a new piece.
  dir.write("long.ctc", "PEN2 COLOR (10,20,30)" + std::string(300, ' ') + "\n" + pad +
                            "PEN3 COLOR (1,2,3)\r\n" + std::string(254, 'x') +
                            "\nPEN4 COLOR (4,5,6)\n" + std::string(510, '#') +
                            "PEN5 COLOR (7,8,9)");
  ColorWorkingCopy.fill(0x123456);
  ASSERT_EQ(read_color_file(dir.file("long.ctc")), 1);
  EXPECT_EQ(ColorWorkingCopy[2], make_color(10, 20, 30));
  EXPECT_EQ(ColorWorkingCopy[3], make_color(1, 2, 3));
  EXPECT_EQ(ColorWorkingCopy[4], make_color(4, 5, 6));  // 254 bytes and the LF: one line
  EXPECT_EQ(ColorWorkingCopy[5], make_color(7, 8, 9));  // the third piece, without an LF
}

}  // namespace

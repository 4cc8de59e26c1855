// Start, exit, start: the window placement and the colours saved at the first exit come
// back at the second start; the first start took its colours from "-IC".
#include <gtest/gtest.h>

#include <string>

#include "app/start_up.h"
#include "platform/clock.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "platform/window_backend.h"
#include "records/app.h"
#include "records/config_settings.h"
#include "records/reset.h"
#include "support/temp_dir.h"

namespace {

struct SettingsRoundTripTest : ::testing::Test {
  TempDir dir;
  void SetUp() override {
    reset_all_records();
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    clock_use_virtual(true, 5000);
  }
  void TearDown() override {
    side_effects_reset();
    clock_use_virtual(false);
    reset_all_records();
  }
  int start(const std::string& command_line) {
    reset_all_records();
    side_effects_reset();
    SideEffects.boxes_to_stderr = false;
    ScopedCwd cwd(dir.path);
    // A display backend that shows nothing: the program stays open for a user until the
    // window layer's idle close, and its exit saves the display settings.
    static WindowBackend shown;
    shown.name = "display";
    set_window_backend(&shown);
    const int code = win_main(command_line, SW_SHOWDEFAULT);
    set_window_backend(nullptr);
    return code;
  }
};

TEST_F(SettingsRoundTripTest, PlacementAndColoursComeBackAtTheNextStart) {
  dir.write("quarve.ini",
            "; kept as it is\r\n[Save]\r\nDISPLAY=1\r\nWORK COLOR=1\r\nBACKGROUND=1\r\n"
            "[Define]\r\nSOUND=OFF\r\n");
  dir.write("scheme.ctc", "WORK COLOR (1,2,3)\nBACKGROUND COLOR WHITE\npen3 color (4,5,6)\n");
  ASSERT_EQ(start("quarve.ini -IC scheme -(10,20,300,400)"), 0);
  EXPECT_EQ(ColorTable[COLOR_WORK], make_color(1, 2, 3));
  const std::string ini = dir.read("quarve.ini");
  EXPECT_EQ(ini.rfind("; kept as it is\r\n[Save]\r\nDISPLAY=1\r\n", 0), 0u) << ini;
  EXPECT_NE(ini.find("X=10\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("WORK COLOR=(1,2,3)\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("PEN3 COLOR=(4,5,6)\r\n"), std::string::npos) << ini;

  // The second start names neither: the INI gives both back, and the next exit writes the
  // same placement from the window it placed.
  ASSERT_EQ(start("quarve.ini"), 0);
  EXPECT_EQ(ColorTable[COLOR_WORK], make_color(1, 2, 3));
  EXPECT_EQ(ColorTable[COLOR_BACKGROUND], make_color(255, 255, 255));
  EXPECT_EQ(ColorTable[3], make_color(4, 5, 6));
  EXPECT_EQ(SaveSettings.x, 10);
  EXPECT_EQ(SaveSettings.y, 20);
  EXPECT_EQ(SaveSettings.wide, 300);
  EXPECT_EQ(SaveSettings.height, 400);
  EXPECT_EQ(dir.read("quarve.ini"), ini);
}

}  // namespace

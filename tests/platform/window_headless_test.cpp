/*
 * Drives the window, sound and spawn calls with no display and checks what they leave in the
 * global SideEffects record. Each test first scripts what the outside world would answer (keys
 * held, foreground, dialog results), then makes the calls, then compares return values and
 * recorded lists. Window handles are mostly null, since these calls are recorded without a real
 * window. The record is shared by the whole process, so the fixture resets it on both sides of a
 * test.
 */
#include <gtest/gtest.h>

#include "platform/side_effects.h"
#include "platform/sound.h"
#include "platform/spawn.h"
#include "platform/window.h"
#include "records/command_ids.h"
#include "records/dialog_ids.h"

namespace {

struct HeadlessWindowTest : ::testing::Test {
  void SetUp() override {
    side_effects_reset();
    // Boxes stay off stderr here; the test of the stderr line switches this on for itself.
    SideEffects.boxes_to_stderr = false;
  }
  void TearDown() override { side_effects_reset(); }
};

TEST_F(HeadlessWindowTest, KeysAndForegroundAreScripted) {
  // Every key up and the window not in the foreground unless a test says so.
  for (int vk : {VK_SHIFT, VK_CONTROL, VK_ESCAPE, VK_TAB, int('G'), 0, 255}) {
    EXPECT_EQ(get_async_key_state(vk), 0) << vk;
    EXPECT_EQ(key_is_down(vk), 0);
  }
  EXPECT_EQ(is_foreground_window(nullptr), 0);
  SideEffects.keys_down[VK_ESCAPE] = 1;
  SideEffects.foreground = true;
  // Only the down bit is compared, because the low bit can separately report a press since the
  // last query.
  EXPECT_EQ(get_async_key_state(VK_ESCAPE) & 0x8000, 0x8000);
  EXPECT_EQ(key_is_down(VK_ESCAPE), 1);
  EXPECT_EQ(key_is_down(VK_SHIFT), 0);
  EXPECT_EQ(is_foreground_window(nullptr), 1);
  // Codes outside the table are up.
  EXPECT_EQ(get_async_key_state(-1), 0);
  EXPECT_EQ(get_async_key_state(256), 0);
  // Asking for the foreground is recorded, not granted.
  SideEffects.foreground = false;
  // The call returns 1 even though the foreground stays as scripted, so success here says nothing
  // about which window is in front.
  EXPECT_EQ(set_foreground_window(nullptr), 1);
  set_focus(nullptr);
  EXPECT_EQ(is_foreground_window(nullptr), 0);
  EXPECT_EQ(SideEffects.foreground_requests, 1);
  EXPECT_EQ(SideEffects.focus_requests, 1);
}

TEST_F(HeadlessWindowTest, DialogsAnswerCancelOrTheScriptedResult) {
  script_dialog(kDialogOptimizeNc, {dialog_script::ok()});
  EXPECT_EQ(dialog_box(kDialogOptimizeNc, nullptr, nullptr), IDOK);
  // One queue serves all templates and is used from the front: 0 goes to the first dialog, 2 to
  // the next, and the last call finds it empty and gets IDCANCEL.
  SideEffects.scripted_dialog_results = {0, 2};
  EXPECT_EQ(dialog_box(kDialogOptimizeNc, nullptr, nullptr), 0);
  EXPECT_EQ(dialog_box(kDialogBlockSkip, nullptr, nullptr), 2);
  EXPECT_EQ(dialog_box(kDialogBlockSkip, nullptr, nullptr), IDCANCEL);
  // The dialog run by its step list is recorded too, at index 0, so the queued results start at
  // index 1.
  ASSERT_EQ(SideEffects.dialogs.size(), 4u);
  EXPECT_EQ(SideEffects.dialogs[1].template_id, kDialogOptimizeNc);
  EXPECT_EQ(SideEffects.dialogs[1].result, 0);
  EXPECT_EQ(SideEffects.dialogs[2].template_id, kDialogBlockSkip);
}

TEST_F(HeadlessWindowTest, TimersTitlesMenusCursorsRecorded) {
  EXPECT_EQ(set_timer(nullptr, 5, 500), 5u);
  EXPECT_EQ(kill_timer(nullptr, 5), 1);
  set_window_title(nullptr, "QUARVE - part.nc");
  // -1 means no call has set this state yet. Greyed and checked are kept apart: greying an item
  // below leaves its checked state at -1.
  EXPECT_EQ(menu_item_greyed(kCmdRemovedVolume), -1);
  enable_menu_item(nullptr, kCmdRemovedVolume, 0);
  check_menu_item(nullptr, kCmdNonStop, 1);
  EXPECT_EQ(menu_item_greyed(kCmdRemovedVolume), 1);
  EXPECT_EQ(menu_item_checked(kCmdNonStop), 1);
  EXPECT_EQ(menu_item_checked(kCmdRemovedVolume), -1);
  enable_menu_item(nullptr, kCmdRemovedVolume, 1);
  EXPECT_EQ(menu_item_greyed(kCmdRemovedVolume), 0);
  int cursor = 0;
  set_window_cursor(&cursor);
  invalidate_window(nullptr);
  update_window(nullptr);
  // Setting and killing a timer each add an entry to the same list, the second marked as a kill.
  ASSERT_EQ(SideEffects.timers.size(), 2u);
  EXPECT_EQ(SideEffects.timers[0].elapse_ms, 500u);
  EXPECT_TRUE(SideEffects.timers[1].kill);
  EXPECT_EQ(SideEffects.titles, std::vector<std::string>{"QUARVE - part.nc"});
  EXPECT_EQ(SideEffects.cursors, std::vector<void*>{&cursor});
  // Menu changes appear only in their own state, not among the events.
  EXPECT_EQ(SideEffects.events,
            (std::vector<std::string>{"timer:5", "kill-timer:5", "title:QUARVE - part.nc",
                                      "cursor", "invalidate", "update"}));
}

// Without a display a box is said on stderr in one line: "quarve: ", its caption and its
// text, the text's lines (a missing file's path under its message, a cause under "Write
// protect") joined by " - ". The box itself keeps its lines.
TEST_F(HeadlessWindowTest, ABoxIsSaidOnStderrInOneLine) {
  // The cases fix how line breaks are joined: "\r\n" counts as one break, a blank line adds no
  // second " - ", a trailing break is dropped, and a text of only "\n" leaves nothing after the
  // caption's colon and space.
  struct Case {
    const char* caption;
    const char* text;
    const char* said;
  } cases[] = {
      {"QUARVE2000", "The TTL-file is not found.\n/jobs/gone.ttl",
       "quarve: QUARVE2000: The TTL-file is not found. - /jobs/gone.ttl\n"},
      {"/jobs/verify.txt", "Write protect\r\nNo space left on device\n",
       "quarve: /jobs/verify.txt: Write protect - No space left on device\n"},
      {"W.dmf", "Broken Data?\n\nW.dmf\ncut short", "quarve: W.dmf: Broken Data? - W.dmf - cut short\n"},
      {"SHARE NAME", "\"../x\": refused", "quarve: SHARE NAME: \"../x\": refused\n"},
      {"QUARVE2000", "\n", "quarve: QUARVE2000: \n"},
  };
  SideEffects.boxes_to_stderr = true;
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    message_box(c.text, c.caption, MB_OK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
    EXPECT_EQ(SideEffects.boxes.back().text, c.text);
  }
}

TEST_F(HeadlessWindowTest, BoxesSoundsAndSpawnsInOneOrder) {
  // 44 zero bytes are no playable wave, but the recorder's empty flag looks only at whether there
  // is an image.
  WaveImage image;
  image.bytes.assign(44, 0);
  // A waited play returns at once in the recorder.
  sound_play(image, SoundMode::wait, "toolchg");
  sound_play(WaveImage{}, SoundMode::loop, "aircut1");  // empty: passed on, plays nothing
  // The text comes before the caption, and it is the caption that the event carries.
  message_box("/nc/a.nc", "Arbor interfered.", MB_OK | MB_TOPMOST);
  sound_play_system_hand();
  open_document("/tmp/a dir/x;y.txt");
  sound_stop();
  EXPECT_EQ(SideEffects.events,
            (std::vector<std::string>{"sound:play:toolchg", "sound:play:aircut1",
                                      "box:Arbor interfered.", "sound:SystemHand",
                                      "open:/tmp/a dir/x;y.txt", "sound:stop"}));
  // The system sound and the stop are recorded as sounds too, beside the two plays.
  ASSERT_EQ(SideEffects.sounds.size(), 4u);
  EXPECT_FALSE(SideEffects.sounds[0].empty);
  EXPECT_TRUE(SideEffects.sounds[1].empty);
  EXPECT_EQ(SideEffects.sounds[1].mode, int(SoundMode::loop));
  ASSERT_EQ(SideEffects.spawns.size(), 1u);
  // The path stays one argument despite its space and semicolon.
  EXPECT_EQ(SideEffects.spawns[0].args, std::vector<std::string>{"/tmp/a dir/x;y.txt"});
  // The index counts from 0 in the shared event list. The optional second argument is where the
  // search starts, so starting at 6, past the stop at 5, finds nothing.
  EXPECT_EQ(side_effect_event_index("sound:stop"), 5);
  EXPECT_EQ(side_effect_event_index("sound:stop", 6), -1);
}

}  // namespace

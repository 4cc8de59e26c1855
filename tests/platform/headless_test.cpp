/*
 * Exercises the platform layer with nothing shown, played or started: message boxes, sounds and
 * program starts land in the global SideEffects, and the tests read them back from there. Clock,
 * local time and processor count can each be pinned to a value and released again. SideEffects is
 * shared by the whole process, so the tests that use it reset it first and last; the expected
 * record counts hold only from a fresh reset.
 */
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/local_time.h"
#include "platform/processors.h"
#include "platform/side_effects.h"
#include "platform/sound.h"
#include "platform/spawn.h"
#include "platform/window.h"

namespace {

TEST(MessageBox, DefaultsScriptsAndRecord) {
  side_effects_reset();
  SideEffects.boxes_to_stderr = false;
  struct {
    unsigned type;
    int answer;
  } defaults[] = {{MB_OK, IDOK},
                  {MB_OKCANCEL, IDOK},
                  {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
                  {MB_YESNO | MB_ICONQUESTION, IDYES},
                  {MB_YESNO | MB_DEFBUTTON2, IDNO},
                  {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
                  {MB_RETRYCANCEL, IDRETRY}};
  for (auto d : defaults) EXPECT_EQ(message_box("t", "c", d.type), d.answer) << d.type;
  // The script holds one answer. The first box below takes IDNO; the second finds the script used
  // up and falls back to its default button, IDYES.
  SideEffects.scripted_box_answers = {IDNO};
  EXPECT_EQ(message_box("question", "QUARVE2000", MB_YESNO), IDNO);
  EXPECT_EQ(message_box("again", "QUARVE2000", MB_YESNO), IDYES);
  // Seven boxes from the table and two here make nine, so index 7 is the scripted one. The ASSERT
  // stops the test before a short record is indexed.
  ASSERT_EQ(SideEffects.boxes.size(), 9u);
  EXPECT_EQ(SideEffects.boxes[7].caption, "QUARVE2000");
  EXPECT_EQ(SideEffects.boxes[7].text, "question");
  EXPECT_EQ(SideEffects.boxes[7].answer, IDNO);
  side_effects_reset();
}

TEST(SoundAndSpawn, RecordedNeverRun) {
  side_effects_reset();
  sound_play(WaveImage{}, SoundMode::wait, "toolchg");
  sound_stop();
  sound_play_system_hand();
  EXPECT_EQ(spawn_program("/usr/bin/editor", {"/j12", "a file; rm -rf x"}), 1);
  EXPECT_EQ(open_document("/tmp/with blank;semi.txt"), 1);
  // The stop is recorded as a sound too: index 0 is the play, 1 the stop, 2 the system sound.
  ASSERT_EQ(SideEffects.sounds.size(), 3u);
  EXPECT_TRUE(SideEffects.sounds[0].empty);
  EXPECT_EQ(SideEffects.sounds[0].mode, 2);
  EXPECT_EQ(SideEffects.sounds[2].what, "SystemHand");
  ASSERT_EQ(SideEffects.spawns.size(), 2u);
  EXPECT_EQ(SideEffects.spawns[0].args.size(), 2u);
  // Blanks and semicolons do not split an argument; the text stays one element of the list.
  EXPECT_EQ(SideEffects.spawns[0].args[1], "a file; rm -rf x");
  EXPECT_EQ(SideEffects.spawns[1].args, std::vector<std::string>{"/tmp/with blank;semi.txt"});
  side_effects_reset();
}

TEST(ClockTimeCpus, VirtualAndFixed) {
  int64_t a = clock_ms();
  EXPECT_GE(clock_ms(), a);
  clock_use_virtual(true, 1000);
  EXPECT_EQ(clock_ms(), 1000);
  clock_advance_virtual(2999);
  // Exact equality holds because virtual time moves only when advanced: 1000 + 2999 = 3999.
  EXPECT_EQ(clock_ms(), 3999);
  clock_use_virtual(false);

  LocalTime t;
  t.year = 2024; t.month = 2; t.day = 3; t.hour = 9; t.minute = 5; t.second = 7;
  local_time_fix(t);
  EXPECT_EQ(get_local_time().minute, 5);
  local_time_unfix();
  EXPECT_GE(get_local_time().year, 2024);

  EXPECT_GE(processor_count(), 1);
  processor_count_override(1);
  EXPECT_EQ(processor_count(), 1);
  // Zero lifts the override; it does not mean a machine without processors.
  processor_count_override(0);
  EXPECT_GE(processor_count(), 1);
}

}  // namespace

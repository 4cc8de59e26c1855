/*
 * Plays sounds out of SoundTable by index; a run's looped sound passes the setting and mode test
 * first, then the same bounds check.
 */
#include "run/run_sounds.h"

#include <thread>

#include "config/settings.h"
#include "platform/sound.h"
#include "records/app_sounds.h"
#include "records/config_settings.h"
#include "records/run.h"
#include "records/run_codes.h"

void play_table_sound(int index, SoundMode mode) {
  // With 15 images, index 14 plays and 15 returns silently.
  if (index < 0 || index >= int(SoundTable.images.size())) return;
  sound_play(SoundTable.images[size_t(index)], mode, kSoundNames[index]);
}

void yield_once() { std::this_thread::yield(); }

void start_run_loop_sound(int index) {
  if (!DefineSettings.sound || !is_drawing_mode(RunState.run_mode)) return;
  play_table_sound(index, SoundMode::loop);
  yield_once();
}

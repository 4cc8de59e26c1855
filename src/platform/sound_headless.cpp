// Headless sound backend: records every request, plays nothing, never blocks.
#include "platform/side_effects.h"
#include "platform/sound.h"

void sound_play(const WaveImage& image, SoundMode mode, const char* name) {
  SideEffects.sounds.push_back({"play", name ? name : "", int(mode), image.bytes.empty()});
}

void sound_stop() { SideEffects.sounds.push_back({"stop", "", 0, false}); }

void sound_play_system_hand() {
  SideEffects.sounds.push_back({"SystemHand", "SystemHand", int(SoundMode::wait), false});
}

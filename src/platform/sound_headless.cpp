// Headless sound backend: records every request, plays nothing, never blocks (a waited
// play returns at once).
#include "platform/side_effects.h"
#include "platform/sound.h"

void sound_play(const WaveImage& image, SoundMode mode, const char* name) {
  std::string n = name ? name : "";
  SideEffects.sounds.push_back({"play", n, int(mode), image.bytes.empty()});
  SideEffects.events.push_back("sound:play:" + n);
}

void sound_stop() {
  SideEffects.sounds.push_back({"stop", "", 0, false});
  SideEffects.events.push_back("sound:stop");
}

void sound_play_system_hand() {
  SideEffects.sounds.push_back({"SystemHand", "SystemHand", int(SoundMode::wait), false});
  SideEffects.events.push_back("sound:SystemHand");
}

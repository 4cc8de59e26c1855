// The sound front: every request is recorded for the tests, then handed to the device
// output when the program has turned it on.
#include "platform/sound.h"

#include <cmath>
#include <memory>

#include "platform/side_effects.h"
#include "platform/sound_output.h"
#include "platform/wave.h"

namespace {

struct Device {
  bool on = false;
  std::string name;
  int refused = 0;  // the last image handed over was refused
};
Device g_device;

// "SystemHand": 0.3 s of a 880 Hz tone dying away, 16-bit mono at 22050 Hz.
const std::vector<uint8_t>& system_hand_frames() {
  static const std::vector<uint8_t> frames = [] {
    const int rate = 22050, count = rate * 3 / 10;
    std::vector<uint8_t> out(size_t(count) * 2);
    for (int i = 0; i < count; ++i) {
      const double t = double(i) / rate;
      const double v = 0.4 * std::exp(-8.0 * t) * std::sin(2.0 * 3.14159265358979 * 880.0 * t);
      const int16_t s = int16_t(std::lround(v * 32767.0));
      out[size_t(i) * 2] = uint8_t(s & 0xFF);
      out[size_t(i) * 2 + 1] = uint8_t((s >> 8) & 0xFF);
    }
    return out;
  }();
  return frames;
}

void hand_over(std::shared_ptr<const std::vector<uint8_t>> bytes, const WaveFormat& f,
               SoundMode mode) {
  sound_output_play(std::move(bytes), f, mode == SoundMode::loop, mode == SoundMode::wait,
                    g_device.name);
}

}  // namespace

void sound_play(const WaveImage& image, SoundMode mode, const char* name) {
  std::string n = name ? name : "";
  SideEffects.sounds.push_back({"play", n, int(mode), image.bytes.empty()});
  SideEffects.events.push_back("sound:play:" + n);
  if (!g_device.on) return;
  WaveFormat f;
  if (!parse_wave(image.bytes, f)) {
    // Nothing playable: what played stops, as a new sound would replace it.
    sound_output_stop();
    g_device.refused = 1;
    return;
  }
  g_device.refused = 0;
  hand_over(std::make_shared<const std::vector<uint8_t>>(image.bytes), f, mode);
}

void sound_stop() {
  SideEffects.sounds.push_back({"stop", "", 0, false});
  SideEffects.events.push_back("sound:stop");
  if (g_device.on) sound_output_stop();
}

void sound_play_system_hand() {
  SideEffects.sounds.push_back({"SystemHand", "SystemHand", int(SoundMode::wait), false});
  SideEffects.events.push_back("sound:SystemHand");
  if (!g_device.on) return;
  static const std::shared_ptr<const std::vector<uint8_t>> frames =
      std::make_shared<const std::vector<uint8_t>>(system_hand_frames());
  WaveFormat f;
  f.channels = 1;
  f.sample_rate = 22050;
  f.bits_per_sample = 16;
  f.block_align = 2;
  f.data_offset = 0;
  f.frames = frames->size() / 2;
  g_device.refused = 0;
  hand_over(frames, f, SoundMode::wait);
}

void sound_use_device(int on, const std::string& device) {
  sound_output_stop();
  g_device.on = on != 0;
  g_device.name = device;
  g_device.refused = 0;
  sound_output_reset();
}

int sound_device_state() { return g_device.refused ? -2 : sound_output_state(); }

// Sound output. The headless backend records every request and plays nothing; it never blocks.
#pragma once
#include <cstdint>
#include <vector>

// A wave image held in memory (the bytes of a .wav file); empty when none was loaded.
struct WaveImage {
  std::vector<uint8_t> bytes;
};

enum class SoundMode { once, loop, wait };

// Plays an image once, looped or to its end. An empty image plays nothing (recorded anyway).
void sound_play(const WaveImage& image, SoundMode mode, const char* name = "");
// Stops whatever is playing.
void sound_stop();
// The system's alert sound ("SystemHand"), waited for.
void sound_play_system_hand();

// Sound output. Every request is recorded (SideEffects, for the tests); it reaches the
// sound device only once the program has turned the device on. On the device a play runs
// on a player thread; an image that is no PCM wave, or no device to open, plays nothing.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A wave image held in memory (the bytes of a .wav file); empty when none was loaded.
struct WaveImage {
  std::vector<uint8_t> bytes;
};

enum class SoundMode { once, loop, wait };

// Plays an image once, looped or to its end (wait returns when it has ended, at once when
// nothing can be played). Stops what was playing first. An empty image plays nothing
// (recorded anyway).
void sound_play(const WaveImage& image, SoundMode mode, const char* name = "");
// Stops whatever is playing.
void sound_stop();
// The system's alert sound ("SystemHand"), a short tone made here, waited for.
void sound_play_system_hand();

// The device: off until the program turns it on (the tests leave it off or name a device
// of their own). device "" is the system's default device. Turning it off stops playback.
void sound_use_device(int on, const std::string& device = "");
// What the device did with the last play: 0 nothing tried, 1 playing or played, -1 no
// device could be opened (silent), -2 the image was refused (silent).
int sound_device_state();

// The device behind platform/sound.h: ALSA playback on one player thread.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/wave.h"

// Starts playing the frames of image described by format (stopping what played); with
// wait the call returns when the sound has ended. Open failures leave state -1.
void sound_output_play(std::shared_ptr<const std::vector<uint8_t>> image,
                       const WaveFormat& format, bool loop, bool wait,
                       const std::string& device);
// Stops the player and waits for its thread.
void sound_output_stop();
// 0 nothing tried, 1 played, -1 no device.
int sound_output_state();
// Forgets an earlier open failure (a new device name).
void sound_output_reset();

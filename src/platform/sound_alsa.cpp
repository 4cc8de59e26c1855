// Sound on the device through ALSA: one player thread at a time writes the frames of one
// image (once, or looped until stopped). A device that cannot be opened leaves the program
// silent; the failure is remembered so that later plays do not try again.
#include <alsa/asoundlib.h>

#include <atomic>
#include <cstdarg>
#include <mutex>
#include <thread>

#include "platform/sound_output.h"

namespace {

struct Player {
  std::thread thread;
  std::atomic<bool> stop{false};
  std::atomic<int> state{0};  // 0 nothing tried, 1 played, -1 no device
  std::atomic<bool> no_device{false};
  // A sound still playing when the program ends is stopped, never left to a thread.
  ~Player() {
    stop = true;
    if (thread.joinable()) thread.join();
  }
};
Player g_player;

// ALSA reports a missing card on stderr by itself; here that is no error.
void quiet_alsa(const char*, int, const char*, int, const char*, ...) {}

snd_pcm_format_t pcm_format(int bits) {
  switch (bits) {
    case 8: return SND_PCM_FORMAT_U8;
    case 16: return SND_PCM_FORMAT_S16_LE;
    case 24: return SND_PCM_FORMAT_S24_3LE;
    default: return SND_PCM_FORMAT_S32_LE;
  }
}

void play_frames(std::shared_ptr<const std::vector<uint8_t>> image, WaveFormat f, bool loop,
                 std::string device) {
  static std::once_flag quiet;
  std::call_once(quiet, [] { snd_lib_error_set_handler(quiet_alsa); });
  snd_pcm_t* pcm = nullptr;
  const char* name = device.empty() ? "default" : device.c_str();
  // Opened without blocking, so a busy device cannot hold the player; written blocking.
  if (snd_pcm_open(&pcm, name, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
    g_player.no_device = true;
    g_player.state = -1;
    return;
  }
  if (snd_pcm_nonblock(pcm, 0) < 0 ||
      snd_pcm_set_params(pcm, pcm_format(f.bits_per_sample), SND_PCM_ACCESS_RW_INTERLEAVED,
                         unsigned(f.channels), unsigned(f.sample_rate), 1, 100000) < 0) {
    snd_pcm_close(pcm);
    g_player.state = -1;
    return;
  }
  g_player.state = 1;
  const uint8_t* data = image->data() + f.data_offset;
  const size_t align = size_t(f.block_align);
  bool failed = false;
  do {
    size_t done = 0;
    while (done < f.frames && !g_player.stop && !failed) {
      const size_t chunk = f.frames - done < 1024 ? f.frames - done : 1024;
      snd_pcm_sframes_t n = snd_pcm_writei(pcm, data + done * align, chunk);
      if (n < 0) n = snd_pcm_recover(pcm, int(n), 1);
      if (n < 0) failed = true;
      else done += size_t(n);
    }
  } while (loop && f.frames > 0 && !g_player.stop && !failed);
  if (g_player.stop || failed) snd_pcm_drop(pcm);
  else snd_pcm_drain(pcm);
  snd_pcm_close(pcm);
}

}  // namespace

void sound_output_stop() {
  if (!g_player.thread.joinable()) return;
  g_player.stop = true;
  g_player.thread.join();
  g_player.stop = false;
}

void sound_output_play(std::shared_ptr<const std::vector<uint8_t>> image,
                       const WaveFormat& format, bool loop, bool wait,
                       const std::string& device) {
  sound_output_stop();
  if (g_player.no_device) {
    g_player.state = -1;
    return;
  }
  if (!image || format.data_offset + format.frames * size_t(format.block_align) > image->size())
    return;
  g_player.thread = std::thread(play_frames, std::move(image), format, loop && !wait, device);
  if (wait) g_player.thread.join();  // played to its end
}

int sound_output_state() { return g_player.state; }

void sound_output_reset() {
  sound_output_stop();
  g_player.no_device = false;
  g_player.state = 0;
}

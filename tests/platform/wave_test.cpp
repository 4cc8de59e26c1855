// Wave images: the PCM format and frames of well-formed files and of the awkward ones, or
// a refusal; every size is checked against the image.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/side_effects.h"
#include "platform/sound.h"
#include "platform/wave.h"

namespace {

void put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void chunk(std::vector<uint8_t>& b, const char* id, const std::vector<uint8_t>& body,
           uint32_t stated = 0xFFFFFFFFu) {
  b.insert(b.end(), id, id + 4);
  put32(b, stated == 0xFFFFFFFFu ? uint32_t(body.size()) : stated);
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() & 1) b.push_back(0);  // the pad byte of an odd chunk
}
std::vector<uint8_t> fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                         uint16_t align = 0) {
  std::vector<uint8_t> f;
  put16(f, tag);
  put16(f, channels);
  put32(f, rate);
  const uint16_t a = align ? align : uint16_t(channels * bits / 8);
  put32(f, rate * a);
  put16(f, a);
  put16(f, bits);
  return f;
}
std::vector<uint8_t> riff(const std::vector<uint8_t>& chunks) {
  std::vector<uint8_t> b{'R', 'I', 'F', 'F'};
  put32(b, uint32_t(chunks.size() + 4));
  b.insert(b.end(), {'W', 'A', 'V', 'E'});
  b.insert(b.end(), chunks.begin(), chunks.end());
  return b;
}

struct Case {
  const char* what;
  std::vector<uint8_t> image;
  int ok;
  int channels, bits;
  size_t frames;
};

TEST(Wave, FormatAndFramesOrRefused) {
  std::vector<uint8_t> pcm16, stereo8, list_first, odd, cut, float32, extensible, short_fmt,
      bad_align, huge_list, data_first;
  chunk(pcm16, "fmt ", fmt(1, 1, 22050, 16));
  chunk(pcm16, "data", std::vector<uint8_t>(200, 0));
  chunk(stereo8, "fmt ", fmt(1, 2, 11025, 8));
  chunk(stereo8, "data", std::vector<uint8_t>(100, 0x80));
  chunk(list_first, "LIST", {'I', 'N', 'F'});  // odd: a pad byte follows
  chunk(list_first, "fmt ", fmt(1, 1, 8000, 16));
  chunk(list_first, "data", std::vector<uint8_t>(8, 0));
  chunk(odd, "fmt ", fmt(1, 1, 8000, 8));
  chunk(odd, "data", std::vector<uint8_t>(7, 0x80));
  chunk(odd, "cue ", std::vector<uint8_t>(4, 0));
  chunk(cut, "fmt ", fmt(1, 1, 22050, 16));
  chunk(cut, "data", std::vector<uint8_t>(61, 0), 400);  // says 400; the 62 bytes there are 31 frames
  chunk(float32, "fmt ", fmt(3, 1, 44100, 32));
  chunk(float32, "data", std::vector<uint8_t>(16, 0));
  std::vector<uint8_t> ext = fmt(0xFFFE, 2, 48000, 16);
  put16(ext, 22);
  put16(ext, 16);
  put32(ext, 3);
  put16(ext, 1);  // the sub-format: PCM
  ext.resize(40, 0);
  chunk(extensible, "fmt ", ext);
  chunk(extensible, "data", std::vector<uint8_t>(40, 0));
  chunk(short_fmt, "fmt ", std::vector<uint8_t>(10, 1));
  chunk(short_fmt, "data", std::vector<uint8_t>(8, 0));
  chunk(bad_align, "fmt ", fmt(1, 2, 8000, 16, 3));
  chunk(bad_align, "data", std::vector<uint8_t>(12, 0));
  chunk(huge_list, "LIST", {1, 2}, 0xFFFFFFF0u);  // runs far past the end
  chunk(huge_list, "fmt ", fmt(1, 1, 8000, 16));
  chunk(data_first, "data", std::vector<uint8_t>(6, 0));
  chunk(data_first, "fmt ", fmt(1, 1, 8000, 16));
  const std::vector<uint8_t> riff_only = riff({});
  std::vector<uint8_t> not_riff = riff(pcm16);
  std::memcpy(not_riff.data(), "RIFX", 4);
  const Case cases[] = {
      {"PCM16 mono", riff(pcm16), 1, 1, 16, 100},
      {"8-bit stereo", riff(stereo8), 1, 2, 8, 50},
      {"LIST chunk first", riff(list_first), 1, 1, 16, 4},
      {"odd chunk size", riff(odd), 1, 1, 8, 7},
      {"cut data", riff(cut), 1, 1, 16, 31},
      {"extensible PCM", riff(extensible), 1, 2, 16, 10},
      {"data before fmt", riff(data_first), 1, 1, 16, 3},
      {"non-PCM (float)", riff(float32), 0, 0, 0, 0},
      {"fmt too short", riff(short_fmt), 0, 0, 0, 0},
      {"block align wrong", riff(bad_align), 0, 0, 0, 0},
      {"chunk past the end", riff(huge_list), 0, 0, 0, 0},
      {"no chunks", riff_only, 0, 0, 0, 0},
      {"not RIFF", not_riff, 0, 0, 0, 0},
      {"ten bytes", std::vector<uint8_t>(10, 'R'), 0, 0, 0, 0},
      {"empty", {}, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WaveFormat f;
    ASSERT_EQ(parse_wave(c.image, f), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(f.channels, c.channels);
    EXPECT_EQ(f.bits_per_sample, c.bits);
    EXPECT_EQ(f.frames, c.frames);
    EXPECT_LE(f.data_offset + f.frames * size_t(f.block_align), c.image.size());
  }
  // Every cut of a good image is parsed or refused, never read past its end.
  const std::vector<uint8_t> whole = riff(list_first);
  for (size_t n = 0; n < whole.size(); ++n) {
    const std::vector<uint8_t> part(whole.begin(), whole.begin() + long(n));
    WaveFormat f;
    if (parse_wave(part, f)) {
      EXPECT_LE(f.data_offset + f.frames * size_t(f.block_align), n);
    }
  }
}

// A device that cannot be opened: plays return at once, silent, and the failure is
// recorded; an image that is no PCM wave is refused before the device.
TEST(Wave, WithoutADevicePlaysReturnSilently) {
  side_effects_reset();
  std::vector<uint8_t> body;
  chunk(body, "fmt ", fmt(1, 1, 8000, 16));
  chunk(body, "data", std::vector<uint8_t>(16000, 0));  // a second
  WaveImage image{riff(body)};
  sound_use_device(1, "quarve_no_such_device");
  EXPECT_EQ(sound_device_state(), 0);
  sound_play(image, SoundMode::wait, "toolchg");
  EXPECT_EQ(sound_device_state(), -1);
  sound_play(image, SoundMode::loop, "aircut1");
  sound_play_system_hand();
  sound_stop();
  EXPECT_EQ(sound_device_state(), -1);
  sound_play(WaveImage{{'R', 'I', 'F', 'F'}}, SoundMode::once, "pi");
  EXPECT_EQ(sound_device_state(), -2);
  sound_use_device(0);
  EXPECT_EQ(SideEffects.events,
            (std::vector<std::string>{"sound:play:toolchg", "sound:play:aircut1",
                                      "sound:SystemHand", "sound:stop", "sound:play:pi"}));
  side_effects_reset();
}

// The system's default device: present or not, a short waited play ends and a looped one
// stops.
TEST(Wave, TheDefaultDevicePlaysOrStaysSilent) {
  std::vector<uint8_t> body;
  chunk(body, "fmt ", fmt(1, 1, 8000, 8));
  chunk(body, "data", std::vector<uint8_t>(80, 0x80));  // 10 ms of silence
  WaveImage image{riff(body)};
  sound_use_device(1);
  sound_play(image, SoundMode::wait, "pi");
  EXPECT_NE(sound_device_state(), 0);
  sound_play(image, SoundMode::loop, "aircut1");
  sound_stop();
  sound_use_device(0);
  side_effects_reset();
}

}  // namespace

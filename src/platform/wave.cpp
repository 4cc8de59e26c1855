/*
 * Walks the chunks of an in-memory RIFF/WAVE image until both "fmt " and "data" are found, then
 * checks the format and turns the data length into whole frames. The caller's WaveFormat is
 * written only on success. Samples are not copied: data_offset points into the caller's image.
 */
#include "platform/wave.h"

#include <cstring>

namespace {

uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

constexpr uint16_t kFormatPcm = 1, kFormatExtensible = 0xFFFE;

}  // namespace

int parse_wave(const std::vector<uint8_t>& image, WaveFormat& out) {
  const uint8_t* b = image.data();
  const size_t size = image.size();
  if (size < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0)
    return 0;
  WaveFormat f;
  bool have_format = false, have_data = false;
  size_t at = 12;
  while (at + 8 <= size && !(have_format && have_data)) {
    const uint8_t* chunk = b + at;
    const size_t length = le32(chunk + 4);
    const size_t body = at + 8;
    // The loop condition ensures body <= size, so the subtraction cannot wrap; present is the part
    // of the chunk the image really holds.
    const size_t present = size - body < length ? size - body : length;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (present < 16) return 0;
      uint16_t tag = le16(b + body);
      // The sub-format's first two bytes lie at 24 and 25, hence the need for 26 bytes.
      if (tag == kFormatExtensible && present >= 26) tag = le16(b + body + 24);  // sub-format
      if (tag != kFormatPcm) return 0;
      f.channels = le16(b + body + 2);
      f.sample_rate = int(le32(b + body + 4));
      f.block_align = le16(b + body + 12);
      f.bits_per_sample = le16(b + body + 14);
      have_format = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      f.data_offset = body;
      f.frames = present;  // bytes for now; frames once the format is known
      have_data = true;
    }
    if (length > size - body) break;  // the chunk runs past the image's end
    // A length of 5 advances by 6, past the pad byte.
    at = body + length + (length & 1);
  }
  if (!have_format || !have_data) return 0;
  const int bits = f.bits_per_sample;
  if (f.channels < 1 || f.channels > 8 || f.sample_rate < 1 || f.sample_rate > 384000 ||
      (bits != 8 && bits != 16 && bits != 24 && bits != 32) ||
      f.block_align != f.channels * (bits / 8))
    return 0;
  // block_align is at least 1 after the checks above; 1003 bytes at 4 per frame give 250 frames.
  f.frames /= size_t(f.block_align);
  out = f;
  return 1;
}

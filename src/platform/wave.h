// The wave ("RIFF"/"WAVE") images the sounds are played from: the PCM format and where
// its frames lie, every size checked against the image.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct WaveFormat {
  int channels = 0;
  int sample_rate = 0;
  int bits_per_sample = 0;  // 8 (unsigned), 16, 24 or 32 (signed little-endian)
  int block_align = 0;      // bytes per frame
  size_t data_offset = 0;   // the first frame's byte in the image
  size_t frames = 0;        // whole frames present (a cut data chunk gives those it has)
};

// 1 with the format of a PCM image; 0 when it is no RIFF/WAVE image, has no "fmt " or
// "data" chunk, is not PCM, or its format is out of range. Chunks may come in any order
// (a "LIST" chunk before "fmt "); an odd-sized chunk is followed by its pad byte.
int parse_wave(const std::vector<uint8_t>& image, WaveFormat& out);

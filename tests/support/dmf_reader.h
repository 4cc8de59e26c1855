// A reader of work-model files written from the file layout alone, independent of the
// program's loader: the tests use it to look at what a run saved.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct DmfContents {
  std::string magic;       // the 16 bytes at the start
  double orientation[9] = {};
  double origin[3] = {};
  int32_t nx = 0, ny = 0, reserved = 0;
  double pitch = 0.0, pitch_repeat = 0.0, unit = 0.0;
  int32_t content_code = 0, layout_code = 0;
  std::vector<float> heights;   // nx * ny, row 0 first (a uniform file repeats its one value)
  std::vector<uint8_t> cells;   // nx * ny when the content code is at least 1
  int32_t trailer[2] = {};
  float bottom = 0.0f;
  size_t file_size = 0;
};

// Reads a whole file; false (with the reason in error) when it is short, has bytes left
// over, or its counts do not fit its size.
bool read_dmf_file(const std::string& path, DmfContents& out, std::string* error = nullptr);

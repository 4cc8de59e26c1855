// Reads a PNG with libpng's own reader: 8-bit RGB, not interlaced, else false.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

bool read_png_rgb(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgb);

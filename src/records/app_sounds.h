// The wave images the shell plays.
#pragma once
#include <array>

#include "platform/sound.h"

// The wave images, in their fixed order ("aircut1" to "workset").
struct SoundTableRecord {
  std::array<WaveImage, 20> images;
};
extern SoundTableRecord SoundTable;

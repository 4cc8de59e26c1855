// The wave images the shell plays.
#pragma once
#include <array>

#include "platform/sound.h"

// The wave images, in their fixed order ("aircut1" to "workset").
struct SoundTableRecord {
  std::array<WaveImage, 20> images;
  int loaded = 0;  // the files were read (once, when sound was first on)
};
extern SoundTableRecord SoundTable;

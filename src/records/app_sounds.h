// The wave images the shell plays.
#pragma once
#include <array>

#include "platform/sound.h"

// The names of the sounds in table order; each is read from the file of its name and ".wav".
constexpr const char* kSoundNames[20] = {
    "aircut1", "cutting1", "grinder1", "grinder2", "grindoff", "hake",    "hera1",
    "hera2",   "heraoku",  "kanoku",   "paper",    "paperoku", "pi",      "pokin",
    "toolchg", "press",    "touch",    "welding",  "weldoku",  "workset"};

// The wave images, in their fixed order ("aircut1" to "workset").
struct SoundTableRecord {
  std::array<WaveImage, 20> images;
  int loaded = 0;  // the files were read (once, when sound was first on)
};
extern SoundTableRecord SoundTable;

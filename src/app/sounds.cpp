// The wave files of the sounds, read whole into SoundTable.
#include <string>

#include "app/start_up_services.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/sound.h"
#include "records/app_sounds.h"
#include "records/config_settings.h"

namespace {

// In table order; a sound is a short clip, so a larger file is not read.
constexpr const char* kSoundFiles[20] = {
    "aircut1.wav", "cutting1.wav", "grinder1.wav", "grinder2.wav", "grindoff.wav",
    "hake.wav",    "hera1.wav",    "hera2.wav",    "heraoku.wav",  "kanoku.wav",
    "paper.wav",   "paperoku.wav", "pi.wav",       "pokin.wav",    "toolchg.wav",
    "press.wav",   "touch.wav",    "welding.wav",  "weldoku.wav",  "workset.wav"};
constexpr uint64_t kMaxWaveBytes = 64ull << 20;

}  // namespace

void load_sounds() {
  if (!DefineSettings.sound || SoundTable.loaded) return;
  SoundTable.loaded = 1;
  const std::string program =
      AppPaths.program_folder.empty() ? program_folder() : AppPaths.program_folder;
  for (size_t i = 0; i < SoundTable.images.size(); ++i) {
    std::string path = find_file_nocase(current_folder(), kSoundFiles[i]);
    if (path.empty()) path = find_file_nocase(program, kSoundFiles[i]);
    std::string bytes;
    if (path.empty() || !read_whole_file(path, kMaxWaveBytes, bytes)) continue;
    SoundTable.images[i].bytes.assign(bytes.begin(), bytes.end());
  }
}

void free_sounds() {
  sound_stop();
  if (!SoundTable.loaded) return;
  for (WaveImage& image : SoundTable.images) {
    image.bytes.clear();
    image.bytes.shrink_to_fit();
  }
}

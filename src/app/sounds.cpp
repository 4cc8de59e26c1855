// The wave files of the sounds, read whole into SoundTable.
#include <string>

#include "app/start_up_services.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/sound.h"
#include "records/app_sounds.h"
#include "records/config_settings.h"

namespace {

// A sound is a short clip: a larger file is not read.
constexpr uint64_t kMaxWaveBytes = 64ull << 20;

}  // namespace

void load_sounds() {
  if (!DefineSettings.sound || SoundTable.loaded) return;
  SoundTable.loaded = 1;
  const std::string program =
      AppPaths.program_folder.empty() ? program_folder() : AppPaths.program_folder;
  for (size_t i = 0; i < SoundTable.images.size(); ++i) {
    const std::string name = std::string(kSoundNames[i]) + ".wav";
    std::string path = find_file_nocase(current_folder(), name);
    if (path.empty()) path = find_file_nocase(program, name);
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

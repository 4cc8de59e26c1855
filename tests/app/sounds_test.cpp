// The sound files: read once when sound is on, from the current folder, else the program
// folder, under their names in any case.
#include <gtest/gtest.h>

#include <string>

#include "app/start_up_services.h"
#include "records/app_sounds.h"
#include "records/config_settings.h"
#include "records/reset.h"
#include "support/temp_dir.h"

namespace {

const char* const kNames[20] = {
    "aircut1.wav", "cutting1.wav", "grinder1.wav", "grinder2.wav", "grindoff.wav",
    "hake.wav",    "hera1.wav",    "hera2.wav",    "heraoku.wav",  "kanoku.wav",
    "paper.wav",   "paperoku.wav", "pi.wav",       "pokin.wav",    "toolchg.wav",
    "press.wav",   "touch.wav",    "welding.wav",  "weldoku.wav",  "workset.wav"};

std::string image(const WaveImage& w) { return std::string(w.bytes.begin(), w.bytes.end()); }

TEST(Sounds, LoadedOnceWhenOnFromEitherFolder) {
  reset_all_records();
  TempDir here, program;
  ScopedCwd cwd(here.path);
  AppPaths.program_folder = program.path;
  here.write("AIRCUT1.WAV", "upper");  // found in any case
  for (int i = 1; i < 19; ++i) here.write(kNames[i], kNames[i]);
  program.write("workset.wav", "from the program folder");
  program.write("pi.wav", "not this one");  // the current folder comes first

  // Off: nothing is read.
  DefineSettings.sound = 0;
  load_sounds();
  EXPECT_EQ(SoundTable.loaded, 0);
  for (const WaveImage& w : SoundTable.images) EXPECT_TRUE(w.bytes.empty());

  DefineSettings.sound = 1;
  load_sounds();
  EXPECT_EQ(SoundTable.loaded, 1);
  EXPECT_EQ(image(SoundTable.images[0]), "upper");
  for (int i = 1; i < 19; ++i) EXPECT_EQ(image(SoundTable.images[size_t(i)]), kNames[i]);
  EXPECT_EQ(image(SoundTable.images[19]), "from the program folder");

  // Once: a later call reads nothing again, and switching off keeps the images.
  here.write("pi.wav", "changed");
  load_sounds();
  DefineSettings.sound = 0;
  load_sounds();
  EXPECT_EQ(image(SoundTable.images[12]), "pi.wav");

  free_sounds();
  for (const WaveImage& w : SoundTable.images) EXPECT_TRUE(w.bytes.empty());
  reset_all_records();
}

TEST(Sounds, AFileFoundNowhereLeavesItsEntryEmpty) {
  reset_all_records();
  TempDir here, program;
  ScopedCwd cwd(here.path);
  AppPaths.program_folder = program.path;
  here.write("touch.wav", "t");
  DefineSettings.sound = 1;
  load_sounds();
  for (size_t i = 0; i < 20; ++i) EXPECT_EQ(SoundTable.images[i].bytes.empty(), i != 16) << i;
  free_sounds();
  reset_all_records();
}

}  // namespace

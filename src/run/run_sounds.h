// The sounds of a run: entries of SoundTable played through the sound output.
#pragma once
#include "platform/sound.h"

// Entries of SoundTable the runs play.
enum RunSound : int { SOUND_AIRCUT1 = 0, SOUND_CUTTING1 = 1, SOUND_POKIN = 13, SOUND_TOOLCHG = 14,
                     SOUND_WORKSET = 19 };

// Plays SoundTable entry index once, looped or waited for; an empty entry plays nothing.
void play_table_sound(int index, SoundMode mode);
// Gives the processor away once (the zero-length wait around the run's sounds).
void yield_once();
// Starts a looped sound of a run ("aircut1", "cutting1") and yields once; only with
// "SOUND" on and in run modes 1 and 2.
void start_run_loop_sound(int index);

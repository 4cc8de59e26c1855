// The headless backend's record of side effects (boxes, sounds, spawns), and the answers a
// test scripts for the boxes. Tests read and clear it; the program itself never reads it.
#pragma once
#include <deque>
#include <string>
#include <vector>

struct BoxRecord {
  std::string caption;
  std::string text;
  unsigned type = 0;
  int answer = 0;
};

struct SoundRecord {
  std::string what;  // "play", "stop", "SystemHand"
  std::string name;
  int mode = 0;      // 0 once, 1 loop, 2 wait
  bool empty = false;
};

struct SpawnRecord {
  std::string program;            // "" for a document open
  std::vector<std::string> args;  // the document path for an open
};

struct SideEffectRecord {
  std::vector<BoxRecord> boxes;
  std::vector<SoundRecord> sounds;
  std::vector<SpawnRecord> spawns;
  std::deque<int> scripted_box_answers;  // consumed front first; empty: default answers
  bool boxes_to_stderr = true;
};

extern SideEffectRecord SideEffects;

void side_effects_reset();

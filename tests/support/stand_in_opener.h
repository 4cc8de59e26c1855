// A stand-in for the desktop's opener: an "xdg-open" script in a folder of its own, which
// becomes the whole PATH (so no editor of the usual names is found either); the script
// appends its argument to the file "opened" beside it and ends with the status given. The
// old PATH comes back with the stand-in's end.
#pragma once
#include <string>

#include "support/temp_dir.h"

struct StandInOpener {
  explicit StandInOpener(int status);
  ~StandInOpener();
  StandInOpener(const StandInOpener&) = delete;
  StandInOpener& operator=(const StandInOpener&) = delete;
  // The arguments it was started with, one a line.
  std::string opened() const;
  TempDir dir;
  std::string saved_path;
  bool had_path = false;
};

// Dispatches the thread's messages until no opener is watched any more, sleeping 10 ms
// between looks, at most 1000 looks; true when none is left.
bool settle_openers();

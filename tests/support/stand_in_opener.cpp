/*
 * Puts a recording script in place of the desktop's opener by swapping PATH for the whole process
 * while the object lives; the script runs in a process of its own, so a test waits for
 * settle_openers() before it reads opened().
 */
#include "support/stand_in_opener.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/files.h"
#include "platform/spawn.h"
#include "platform/window.h"

StandInOpener::StandInOpener(int status) {
  // Shell builtins suffice here, as the new PATH offers no other command.
  dir.write("xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >>\"" + dir.file("opened") +
                            "\"\nexit " + std::to_string(status) + "\n");
  ::chmod(dir.file("xdg-open").c_str(), 0700);
  if (const char* old = std::getenv("PATH")) {
    // Copied, because the setenv below may invalidate the pointer from getenv.
    saved_path = old;
    had_path = true;
  }
  ::setenv("PATH", dir.path.c_str(), 1);
}

StandInOpener::~StandInOpener() {
  if (had_path) ::setenv("PATH", saved_path.c_str(), 1);
  else ::unsetenv("PATH");
}

std::string StandInOpener::opened() const {
  std::string text;
  read_whole_file(dir.file("opened"), 1 << 16, text);
  return text;
}

bool settle_openers() {
  for (int i = 0; i < 1000 && watched_openers() > 0; ++i) {
    WindowMessage m;
    while (peek_message(m, nullptr, PM_REMOVE)) {
      if (m.message == WM_QUIT) break;
      translate_message(m);
      dispatch_message(m);
    }
    if (watched_openers() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return watched_openers() == 0;
}

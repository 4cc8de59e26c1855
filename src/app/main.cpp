// The program: a Qt application only when a display is there and the run is not a batch
// run; the headless window layer otherwise.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "records/app.h"
#include "records/app_command_line.h"
#include "records/app_sounds.h"
#include "records/app_hand_tool.h"
#include "records/run_sync.h"
#include "app/command_line.h"
#include "app/start_up.h"
#include "app/start_up_services.h"
#include "platform/sound.h"
#include "platform/spawn.h"
#include "platform/window.h"
#ifdef QUARVE_HAVE_QT
#include "platform/qt_backend.h"
#include "resources/resources.h"
#endif

namespace {

bool has_display() {
  for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* s = std::getenv(v);
    if (s && *s) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // A write to an editor's closed link returns EPIPE instead of ending the program.
  ignore_broken_pipes();
  // A write beyond the file-size limit fails with EFBIG, and the save or report says so.
  ignore_file_size_limit();
  std::string command_line = join_command_line(argc, argv);
  bool qt = false;
#ifdef QUARVE_HAVE_QT
  if (has_display() && !command_line_asks_batch(command_line)) {
    qt = install_qt_backend(argc, argv) == 1;
    if (qt) set_qt_window_icon(main_icon());
    // Qt may have taken its own options out of argv.
    if (qt) command_line = join_command_line(argc, argv);
  }
#else
  (void)has_display;
#endif
  // With a display, programs and documents are started; headless they are recorded.
  set_spawn_for_real(qt ? 1 : 0);
  // Numbers are read and written with a point whatever the user's locale says.
  std::setlocale(LC_NUMERIC, "C");
  // Sounds go to the system's default device; without one the program stays silent.
  sound_use_device(1);
  int code = 1;
  try {
    code = win_main(command_line, SW_SHOWDEFAULT);
  } catch (const std::bad_alloc&) {
    // Memory that could not be had where no bound stood before it: said, never an abort.
    std::fprintf(stderr, "quarve: out of memory; the program ends.\n");
    code = 1;
  }
#ifdef QUARVE_HAVE_QT
  if (qt) uninstall_qt_backend();
#endif
  (void)qt;
  reap_spawned_children();
  return code;
}

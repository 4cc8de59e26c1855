// The program: a Qt application only when a display is there and the run is not a batch
// run; the headless window layer otherwise.
#include <clocale>
#include <cstdlib>
#include <string>

#include "records/app.h"
#include "records/app_command_line.h"
#include "records/app_sounds.h"
#include "records/app_hand_tool.h"
#include "records/run_sync.h"
#include "app/start_up.h"
#include "app/start_up_services.h"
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

// The command line asks for a batch run: "-X6", "-X7" and the edit options "-XO", "-XA",
// "-XM", "-XR", "-XP", "-XD". The command-line parser decides batch mode for good; this
// only keeps such a run off the display.
bool batch_requested(const std::string& command_line) {
  for (const std::string& a : split_command_line(command_line)) {
    if (a.size() < 3 || a[0] != '-' || a[1] != 'X') continue;
    if (std::string("67OAMRPD").find(a[2]) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::string command_line = join_command_line(argc, argv);
  bool qt = false;
#ifdef QUARVE_HAVE_QT
  if (!AppState.batch_mode && !batch_requested(command_line) && has_display()) {
    qt = install_qt_backend(argc, argv) == 1;
    if (qt) set_qt_window_icon(main_icon());
    // Qt may have taken its own options out of argv.
    if (qt) command_line = join_command_line(argc, argv);
  }
#else
  (void)has_display;
  (void)batch_requested;
#endif
  // Numbers are read and written with a point whatever the user's locale says.
  std::setlocale(LC_NUMERIC, "C");
  const int code = win_main(command_line, SW_SHOWDEFAULT);
#ifdef QUARVE_HAVE_QT
  if (qt) uninstall_qt_backend();
#endif
  (void)qt;
  return code;
}

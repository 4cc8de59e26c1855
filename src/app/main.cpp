#include <cstdlib>
#include <initializer_list>

#include "app/start_up.h"
#ifdef QUARVE_HAVE_QT
#include "platform/qt_backend.h"
#endif

namespace {

#ifdef QUARVE_HAVE_QT
// A display to show windows on is named: the Qt backend is used, else the headless one.
bool display_named() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef QUARVE_HAVE_QT
  // The Qt application exists only when Qt shows the windows.
  const bool qt = display_named() && install_qt_backend(argc, argv) == 1;
  const int code = win_main(argc, argv);
  if (qt) uninstall_qt_backend();
  return code;
#else
  return win_main(argc, argv);
#endif
}

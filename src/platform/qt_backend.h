// The Qt 6 display backend, built into quarve_qt and linked only by the program (never by
// quarve_core). Present when the build has QUARVE_QT on; the program then defines
// QUARVE_HAVE_QT.
#pragma once

#include "platform/canvas.h"

// Creates the Qt application from the command line (Qt may take its own options out of
// argv) and installs the Qt backend of the window layer (set_window_backend). Returns 1 when
// installed, 0 when no display could be opened (the headless backend stays).
int install_qt_backend(int& argc, char** argv);
// Removes the backend again and ends the Qt application (after the message loop).
void uninstall_qt_backend();
// The icon of every window of the program: 0xAARRGGBB pixels, alpha 0 transparent.
void set_qt_window_icon(const Surface& icon);
// The print backend of Qt (installed with the backend). Test seam: a PDF whether or not a
// printer exists.
void install_qt_print_backend();
void qt_print_force_pdf(int on);

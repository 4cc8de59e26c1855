// The Qt 6 backend of the window layer, its application: the QApplication made (or found)
// and ended, the translations of Qt's own texts, and the table of hooks the layer calls
// (window_backend.h). Each hook lives in the file of its part (qt_internal.h): the windows,
// their controls, the menus, the events, the boxes, the common dialogs, the pictures and the
// display's facts. Qt's callbacks only update the key table and queue the layer's messages;
// no window procedure runs inside one.
#include "platform/qt_backend.h"
#include "platform/print.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>
#include <clocale>

#include "platform/qt/qt_internal.h"

namespace {

QApplication* g_app = nullptr;  // the application when we created it
bool g_installed = false;

// Qt's own texts (file, colour and print dialogs, standard buttons) in Japanese from the
// translations the system ships, or Qt's English without them.
QTranslator* g_translator = nullptr;

void qt_set_language(int english) {
  if (english) {
    if (g_translator) QCoreApplication::removeTranslator(g_translator);
    delete g_translator;
    g_translator = nullptr;
    return;
  }
  if (g_translator) return;
  auto* translator = new QTranslator;
  if (translator->load(QStringLiteral("qtbase_ja"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator);
    g_translator = translator;
  } else {
    delete translator;
  }
}

WindowBackend make_backend() {
  WindowBackend b;
  b.name = "qt";
  b.window_created = on_window_created;
  b.window_destroyed = on_window_destroyed;
  b.window_changed = on_window_changed;
  b.menu_changed = on_menu_changed;
  b.present = on_present;
  b.schedule_present = on_schedule_present;
  b.wait_events = qt_wait_events;
  b.poll_events = qt_poll_events;
  b.box_open = qt_box_open;
  b.box_answer = qt_box_answer;
  b.box_close = qt_box_close;
  b.popup_menu = qt_popup_menu;
  b.file_dialog = qt_file_dialog;
  b.choose_color = qt_choose_color;
  b.set_clipboard_text = qt_set_clipboard_text;
  b.set_clipboard_image = qt_set_clipboard_image;
  b.set_language = qt_set_language;
  b.get_clipboard_text = qt_get_clipboard_text;
  b.desktop_rect = qt_desktop_rect;
  b.frame_size = qt_frame_size;
  b.dialog_base_units = qt_dialog_base_units;
  b.mouse_wheel_present = qt_mouse_wheel_present;
  b.cursor_pos = qt_cursor_pos;
  b.set_cursor_pos = qt_set_cursor_pos;
  return b;
}

WindowBackend g_backend;

}  // namespace

int install_qt_backend(int& argc, char** argv) {
  if (g_installed) return 1;
  if (!QApplication::instance()) {
    // Without a platform named, the display's own is tried and then none: a display that
    // cannot be opened leaves the headless backend, not a window nobody sees.
    const bool named = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    if (!named) qputenv("QT_QPA_PLATFORM", QByteArray("xcb;wayland;offscreen"));
    g_app = new QApplication(argc, argv);
    if (!named) qunsetenv("QT_QPA_PLATFORM");
    // Qt took the locale's formats; numbers are read and written with a decimal point.
    std::setlocale(LC_NUMERIC, "C");
    if (!named && QGuiApplication::platformName() == "offscreen") {
      delete g_app;
      g_app = nullptr;
      return 0;
    }
  }
  QApplication::setQuitOnLastWindowClosed(false);
  install_input_gate();
  g_backend = make_backend();
  set_window_backend(&g_backend);
  install_qt_print_backend();
  g_installed = true;
  return 1;
}

void set_qt_window_icon(const Surface& icon) {
  if (!qApp) return;
  const QPixmap pixmap = pixmap_of(icon);
  if (!pixmap.isNull()) QApplication::setWindowIcon(QIcon(pixmap));
}

void uninstall_qt_backend() {
  if (!g_installed) return;
  set_print_backend(nullptr);
  destroy_native_windows();
  forget_all_menus();
  forget_boxes();
  forget_cursors();
  qt_set_language(1);
  set_window_backend(nullptr);
  remove_input_gate();
  g_installed = false;
  delete g_app;
  g_app = nullptr;
}

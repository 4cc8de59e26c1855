// What the files of the Qt backend share: each file is one part of the backend (the
// application, the windows, their controls, the menus, the events, the boxes, the common
// dialogs, the pictures and cursors, the display's facts) and offers the others only what is
// declared here. Nothing outside src/platform/qt/ includes this.
#pragma once
#include <QCursor>
#include <QFont>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <set>
#include <string>

#include "platform/canvas.h"
#include "platform/qt/qt_widgets.h"
#include "platform/window.h"
#include "platform/window_backend.h"

// The windows (qt_windows.cpp): the layer's hooks for a window made, destroyed or changed and
// for its surface shown now or with the next events; the native record of every window alive;
// every one of them destroyed (the backend's removal).
void on_window_created(void* window);
void on_window_destroyed(void* window);
void on_window_changed(void* window, int what);
void on_present(void* window, const Rect& rect);
void on_schedule_present(void* window, const Rect& rect);
const std::set<NativeWindow*>& native_windows();
void destroy_native_windows();

// The controls of template dialogs (qt_controls.cpp): the widget of a control's kind, the
// widget set from the layer's data, the user's actions on it turned into the layer's input.
// The text of a label without its mnemonic marks ("&x" marks a mnemonic, "&&" is an
// ampersand).
QWidget* make_control(const ControlState& s, QWidget* parent);
void sync_control(void* control);
void connect_control(void* dialog, void* control, QWidget* c, int kind);
QString plain_text(const std::string& text);

// The menus (qt_menus.cpp): the bar of a top-level window built from its menu, now or (for a
// window given another menu) with the next look; the menus changed since the last look shown
// again; the layer's hook for a changed menu; the popup menu at a client point; the menus of
// a window that goes forgotten; every menu deleted (the backend's removal).
void build_menu_bar(void* window);
void menu_bar_changed(void* window);
void flush_menus();
void on_menu_changed(void* menu);
int qt_popup_menu(void* menu, int x, int y, void* window);
void forget_menus_of_window(void* window);
void forget_all_menus();

// Qt's events (qt_events.cpp): the layer's waits and polls; the filter that keeps the user's
// input away from disabled windows, installed with the application and removed with it.
int qt_wait_events(int timeout_ms);
void qt_poll_events();
void install_input_gate();
void remove_input_gate();

// Message boxes (qt_message_box.cpp): open, answer and close of the layer's boxes; every box
// forgotten (the backend's removal).
int qt_box_open(void* owner, const std::string& text, const std::string& caption,
                unsigned type);
int qt_box_answer(int id);
void qt_box_close(int id);
void forget_boxes();

// The common dialogs and the clipboard (qt_common_dialogs.cpp).
int qt_file_dialog(void* owner, FileDialogRequest& request);
int qt_choose_color(void* owner, uint32_t& colorref, uint32_t custom_colors[16]);
int qt_set_clipboard_text(const std::string& text);
int qt_set_clipboard_image(const Surface& image);
std::string qt_get_clipboard_text();

// Pictures and cursors (qt_pictures.cpp): a deep copy of a picture of 0xAARRGGBB pixels (a
// null pixmap for a broken surface); the cursor of the layer's cursor handle; the cursors
// made so far forgotten (the backend's removal).
QPixmap pixmap_of(const Surface& picture);
QCursor cursor_of(void* cursor);
void forget_cursors();

// The display's facts (qt_display.cpp): the font of every dialog, the desktop, the dialog
// units, a top-level window's frame, the wheel and the cursor's place.
QFont dialog_font();
void qt_desktop_rect(Rect& out);
void qt_dialog_base_units(int& base_x, int& base_y);
void qt_frame_size(int& dx, int& dy);
int qt_mouse_wheel_present();
int qt_cursor_pos(int& x, int& y);
void qt_set_cursor_pos(int x, int y);

// The Qt widgets that show the window layer's windows. They only show the layer's data and
// turn the user's actions into input of the layer (window_backend.h): no window procedure
// runs inside a Qt callback.
#pragma once
#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <map>

// The client area of a window: shows the window's surface as it is (0xFFRRGGBB pixels)
// and turns keys, buttons, moves and the wheel into input messages of the window.
class SurfaceView : public QWidget {
 public:
  SurfaceView(void* window, QWidget* parent);
  void* window() const { return window_; }
  // Dialogs show their surface only once something was painted on it.
  void set_show_surface(bool on) { show_surface_ = on; }
  bool show_surface() const { return show_surface_; }
  // A dialog's keys belong to its controls and to the dialog (Enter, Esc).
  void set_takes_keys(bool on) { takes_keys_ = on; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool focusNextPrevChild(bool) override { return false; }  // Tab is a key like others

 private:
  void post_mouse(unsigned message, QMouseEvent* e);
  void* window_;
  bool show_surface_ = true;
  bool takes_keys_ = true;
  int wheel_rest_ = 0;                 // wheel angle not yet a whole notch
  std::map<uint32_t, int> key_of_scan_;  // the virtual key each held scan code gave
};

// A top-level window: its menu bar, its client (a SurfaceView as the central widget),
// close refused and passed on, geometry and activation reported, files dropped.
class TopWindow : public QMainWindow {
 public:
  explicit TopWindow(void* window, QWidget* parent);
  void* window() const { return window_; }
  SurfaceView* view() const { return view_; }
  void report_geometry();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  void* window_;
  SurfaceView* view_;
  bool active_ = false;
};

// A dialog from a template: a QDialog (never exec'd: the layer runs its modal loop) with
// its controls as Qt widgets over its client. Enter is IDOK, Esc and close IDCANCEL.
class DialogWindow : public QDialog {
 public:
  explicit DialogWindow(void* dialog, QWidget* parent);
  void* window() const { return window_; }
  SurfaceView* view() const { return view_; }
  void report_geometry();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void* window_;
  SurfaceView* view_;
  bool active_ = false;
};

// What the backend keeps with each window of the layer (window_native).
struct NativeWindow {
  void* window = nullptr;
  int kind = 0;
  QPointer<QWidget> top;       // TopWindow or DialogWindow (null for children and controls)
  QPointer<SurfaceView> view;  // the client (null for controls)
  QPointer<QWidget> control;   // a dialog control's widget
  void* dialog = nullptr;      // a control's dialog
};

NativeWindow* native_of(void* window);

// Reports the window's frame and client to the layer when they differ from its record.
void report_window_geometry(void* window, QWidget* top, QWidget* client);
// Reports activation changes of a top-level to the layer (keys held are let go on leaving).
void report_activation(void* window, bool active, bool& was_active);

// How a common dialog may be sized: one of fixed layout keeps the size its layout asks
// (equal minimum and maximum size, following the layout when a part of it is shown or
// hidden) and has the frame of fixed_dialog_frame_flags, so that no window manager offers
// to maximise, resize or show it full screen; a resizable one (the file dialogs, whose lists
// take what room they get) is a plain dialog left to the window manager.
enum class DialogSizing { kFixed, kResizable };
// Shows a common dialog (a child of the owner's widget, application modal, with a dialog's
// frame) and runs the window layer's modal loop until it is finished: 1 accepted, 0
// rejected, -1 gone with its owner (nothing of it may be read then).
int run_common_dialog(void* owner, QDialog* dialog, DialogSizing sizing);
// The widget a box or common dialog owned by this window is a child of, and so transient
// for: the window's own, else that of its nearest owner that has one (a control's dialog),
// else the active window's. Null only while no window of ours exists: a box is never left
// to be iconified away from the window it keeps from input.
QWidget* dialog_parent_of(void* window);
// A dialog's frame: a title and, with close_button, the close button; no minimise or
// maximise button, nor any other.
Qt::WindowFlags dialog_frame_flags(bool close_button);
// The frame of a dialog of fixed layout (a template dialog, the colour and the print dialog):
// a dialog's frame with the close button, the window told to the window manager as a utility
// window of its owner. Some window managers (openbox) offer to show any dialog full screen
// whatever its size; none offers that, nor to maximise or resize, for a utility window of
// fixed size. Boxes keep the plain dialog's frame.
Qt::WindowFlags fixed_dialog_frame_flags();
// A box or dialog that the window manager iconifies while the window it is a child of is
// not iconified is shown again: it never hides away from the window it keeps from input.
void keep_with_owner(QWidget* dialog);

#include "resources/resources.h"

// 78 x 17 dialog units, a caption without text; the bar at (1, 0) 53 x 17 and the
// percentage (centred) at (56, 0) 21 x 17. A popup: a window manager gives it no
// frame of its own (a title bar that narrow would show only "...").
const DialogTemplate& progress_dialog_template() {
  static const DialogTemplate t = [] {
    DialogTemplate d;
    d.id = kDialogProgress;
    d.caption = "";
    d.cx = 78;
    d.cy = 17;
    d.popup = 1;
    DialogControl bar;
    bar.kind = CONTROL_PROGRESS;
    bar.id = kProgressDialogBar;
    bar.x = 1;
    bar.cx = 53;
    bar.cy = 17;
    DialogControl text;
    text.kind = CONTROL_STATIC;
    text.id = kProgressDialogPercent;
    text.x = 56;
    text.cx = 21;
    text.cy = 17;
    text.style = 1;  // centred
    d.controls = {bar, text};
    return d;
  }();
  return t;
}

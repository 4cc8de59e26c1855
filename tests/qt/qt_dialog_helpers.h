// Finding the open dialog of a Qt test and one of its controls by id.
#pragma once
#include <QApplication>
#include <QWidget>

#include "platform/qt/qt_widgets.h"
#include "platform/window.h"

// The visible dialog window, or null.
inline DialogWindow* open_dialog() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = dynamic_cast<DialogWindow*>(w); d && d->isVisible()) return d;
  return nullptr;
}

// Control `id` of dialog d as a T, or null.
template <class T>
T* control_of(DialogWindow* d, int id) {
  NativeWindow* n = native_of(get_dlg_item(d->window(), id));
  return n ? qobject_cast<T*>(n->control.data()) : nullptr;
}

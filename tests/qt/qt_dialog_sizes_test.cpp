// The sizes a window manager may give the dialogs under Qt. A dialog of fixed layout (every
// template dialog, the colour and the print dialog) has equal minimum and maximum size, its
// own size, so that no window manager offers to maximise or resize it, and is a utility
// window, which none offers to show full screen; the file dialogs, whose lists take what
// room they get, stay resizable.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/dialog_language.h"
#include "app/start_up_services.h"
#include "platform/print.h"
#include "platform/qt_backend.h"
#include "platform/side_effects.h"
#include "platform/window.h"
#include "platform/window_backend.h"
#include "records/app.h"
#include "records/reset.h"
#include "support/temp_dir.h"

// Qt last: its "slots" keyword would clash with a record field.
#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QPrintDialog>
#include <QTimer>
#include "platform/qt/qt_widgets.h"
#include "qt/qt_every_dialog.h"

namespace {

std::string size_text(const QSize& s) {
  return std::to_string(s.width()) + "x" + std::to_string(s.height());
}

struct QtDialogSizes : EveryDialogTest {};

TEST_F(QtDialogSizes, EveryTemplateDialogKeepsTheSizeItIsGiven) {
  for (const DialogCase& c : every_dialog()) {
    SCOPED_TRACE(c.name);
    void* d = create_dialog(c.id, owner, c.proc);
    ASSERT_NE(d, nullptr);
    show_window(d, SW_SHOWNA);
    QApplication::processEvents();
    NativeWindow* n = native_of(d);
    auto* w = n ? dynamic_cast<DialogWindow*>(n->top.data()) : nullptr;
    ASSERT_NE(w, nullptr);
    Rect client;
    get_client_rect(d, client);
    const QSize given(client.width(), client.height());
    EXPECT_EQ(size_text(w->minimumSize()), size_text(given)) << c.id;
    EXPECT_EQ(size_text(w->maximumSize()), size_text(given)) << c.id;
    EXPECT_EQ(size_text(w->size()), size_text(given)) << c.id;
    // A utility window of its owner (the command menu and the tool display by their tool
    // style, the progress window frameless): no window manager shows it full screen.
    EXPECT_EQ(w->windowType(), Qt::Tool) << c.id;
    // A size the program gives later (as the tool display sizes its client) is kept too.
    Rect frame;
    get_window_rect(d, frame);
    move_window(d, frame.left, frame.top, frame.width() + 24, frame.height() + 12, 0);
    QApplication::processEvents();
    get_client_rect(d, client);
    EXPECT_EQ(size_text(w->minimumSize()), size_text(w->maximumSize())) << c.id << " moved";
    EXPECT_EQ(size_text(w->size()), size_text(QSize(client.width(), client.height())))
        << c.id << " moved";
    if (is_window(d)) destroy_window(d);
  }
}

// The common dialog open at the moment (they run in the layer's loop), or null.
template <class T>
T* open_common_dialog() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<T*>(w); d && d->isVisible()) return d;
  return nullptr;
}

struct CommonCase {
  const char* name;
  std::function<QDialog*()> find;
  std::function<void(void* owner)> open;
  bool fixed;
};

TEST_F(QtDialogSizes, CommonDialogsOfFixedLayoutHaveAFixedSizeAndFileDialogsDoNot) {
  qt_print_force_pdf(1);
  const std::vector<CommonCase> cases = {
      {"colour", [] { return open_common_dialog<QColorDialog>(); },
       [](void* o) {
         uint32_t colour = 0x00336699u;
         uint32_t custom[16] = {};
         choose_color(o, colour, custom);
       },
       true},
      {"print", [] { return open_common_dialog<QPrintDialog>(); },
       [this](void* o) {
         PrintSettings s;
         print_fetch_default(s, dir.path + "/QUARVE2000.pdf");
         print_dialog(o, s);
       },
       true},
      {"file open", [] { return open_common_dialog<QFileDialog>(); },
       [this](void* o) {
         FileDialogRequest r;
         r.title = "DMF";
         r.initial_folder = dir.path;
         r.filters = {"DMF(*.DMF)", "*.DMF"};
         file_dialog(o, r);
       },
       false},
      {"file save", [] { return open_common_dialog<QFileDialog>(); },
       [this](void* o) {
         FileDialogRequest r;
         r.save = 1;
         r.title = "Save Work";
         r.initial_folder = dir.path;
         r.filters = {"DMF(*.DMF)", "*.DMF"};
         file_dialog(o, r);
       },
       false},
  };
  for (const CommonCase& c : cases) {
    SCOPED_TRACE(c.name);
    bool seen = false;
    QSize minimum, maximum, size;
    Qt::WindowType type = Qt::Widget;
    QTimer::singleShot(300, [&] {
      QDialog* d = c.find();
      if (!d) return;
      seen = true;
      type = d->windowType();
      minimum = d->minimumSize();
      maximum = d->maximumSize();
      size = d->size();
      d->reject();
    });
    c.open(owner);
    ASSERT_TRUE(seen);
    if (c.fixed) {
      EXPECT_EQ(size_text(minimum), size_text(maximum));
      EXPECT_EQ(size_text(size), size_text(maximum));
      EXPECT_EQ(type, Qt::Tool);
    } else {
      EXPECT_TRUE(minimum.width() < maximum.width() && minimum.height() < maximum.height())
          << size_text(minimum) << " to " << size_text(maximum);
    }
  }
  qt_print_force_pdf(0);
}

}  // namespace

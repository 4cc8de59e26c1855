// The message box of the Qt backend. The caption of a box is often the question or the
// alarm itself, longer than the text under it (an NC path): the caption is the window
// title and also a heading inside the box, and the box is at least as wide as the caption,
// so it reads whole under any window manager or none.
#pragma once
#include <QDialog>
#include <QString>

class QDialogButtonBox;
class QLabel;

class MessageBoxWindow : public QDialog {
 public:
  // type: the MB_ buttons, icon and default button of the box (window.h).
  MessageBoxWindow(QWidget* parent, const QString& caption, const QString& text, unsigned type);
  // The button chosen (IDOK ...), 0 while none was.
  int answer() const { return answer_; }
  QLabel* heading() const { return heading_; }
  QLabel* body() const { return body_; }
  QDialogButtonBox* buttons() const { return buttons_; }

 protected:
  // Esc and the frame's close: the Cancel answer where the box has one (IDOK for a box
  // with OK alone); boxes without either stay open, as they do on the original system.
  void reject() override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void fit_to_caption(const QString& caption);
  int escape_answer() const;
  unsigned type_ = 0;
  int answer_ = 0;
  QLabel* icon_ = nullptr;
  int row_spacing_ = 0;
  QLabel* heading_ = nullptr;
  QLabel* body_ = nullptr;
  QDialogButtonBox* buttons_ = nullptr;
};

// The width the window title of a box needs: the caption in the title font (the UI font in
// bold) and room for the frame's icon and buttons.
int box_title_width(const QString& caption);

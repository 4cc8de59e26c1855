// The main window under Qt, with no editor of the configured name ("notepad") and a desktop
// opener that starts but finds no program for the file (it ends with 4): E and the keys of
// the definition files show the box of an opener that cannot start, once the opener has
// ended, in both languages; an opener that ends with 0 shows nothing. The report of NC Data,
// Report Output, written as "verify.txt" in the current folder, is named by its full path.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/side_effects.h"
#include "platform/spawn.h"
#include "platform/window.h"
#include "records/app.h"
#include "records/app_command_line.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "support/stand_in_opener.h"
#include "qt_job_fixture.h"

// Qt last: its "slots" keyword would clash with a record field.
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include "platform/qt/qt_message_box.h"
#include "platform/qt/qt_widgets.h"

namespace {

using qt_job::drain;

class QtOpener : public qt_job::JobWindowTest {
 protected:
  struct Shown {
    std::string caption, text;
  };
  // The key, its messages, and every box up to the opener's end, each answered with its
  // first button and kept as the box widget showed it.
  std::vector<Shown> press(Qt::Key key) {
    return answered([this, key] { QTest::keyClick(view, key); });
  }
  // act(), its messages, and every box up to the opener's end, as press does.
  std::vector<Shown> answered(const std::function<void()>& act) {
    std::vector<Shown> shown;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&shown] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = dynamic_cast<MessageBoxWindow*>(w); box && box->isVisible()) {
          shown.push_back({box->windowTitle().toStdString(), box->body()->text().toStdString()});
          box->buttons()->buttons().front()->click();
        }
    });
    answer.start();
    act();
    drain();
    EXPECT_TRUE(settle_openers());
    answer.stop();
    return shown;
  }
};

TEST_F(QtOpener, AnOpenerEndingWith4IsSaidByTheCannotStartBox) {
  select("slot.nc");
  ExecEditorSettings.program = "notepad";
  ExecEditorSettings.ctl_editor = "notepad";
  ExecEditorSettings.mtl_editor = "notepad";
  set_spawn_for_real(1);
  const struct {
    Qt::Key key;
    std::string file;
  } keys[] = {{Qt::Key_E, NcSelection.path},
              {Qt::Key_F3, DefinitionFiles.ctl_path},
              {Qt::Key_F4, DefinitionFiles.mtl_path}};
  for (const int english : {1, 0}) {
    AppState.english_ui = english;
    const std::string first = english ? "Cannot start the program." : "プログラムを起動できません。";
    const std::string last = english ? "(xdg-open) could be started either."
                                     : "(xdg-open)も起動できません。";
    for (const auto& k : keys) {
      SCOPED_TRACE(testing::Message() << k.file << (english ? " (English)" : ""));
      {
        StandInOpener opener(4);
        const std::vector<Shown> shown = press(k.key);
        EXPECT_EQ(opener.opened(), k.file + "\n");
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, "notepad");
        EXPECT_EQ(shown[0].text.rfind(first + "\nnotepad\n" + k.file + "\n", 0), 0u)
            << shown[0].text;
        EXPECT_NE(shown[0].text.find(last), std::string::npos) << shown[0].text;
      }
      StandInOpener opener(0);
      EXPECT_TRUE(press(k.key).empty());
      EXPECT_EQ(opener.opened(), k.file + "\n");
    }
  }
  set_spawn_for_real(0);
}

TEST_F(QtOpener, TheReportThatCannotBeShownIsNamedByItsFullPath) {
  select("slot.nc");
  ASSERT_EQ(OutputDataSettings.verify_folder, "");
  set_spawn_for_real(1);
  for (const int english : {1, 0}) {
    SCOPED_TRACE(english ? "English" : "Japanese");
    AppState.english_ui = english;
    StandInOpener opener(4);
    const std::vector<Shown> shown =
        answered([this] { send_message(main, WM_COMMAND, kCmdVerifyReport, 0); });
    EXPECT_EQ(opener.opened(), "verify.txt\n");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, english ? "The file cannot be shown." : "ファイルを表示できません");
    EXPECT_EQ(shown[0].text.rfind(dir.path + "verify.txt\n", 0), 0u) << shown[0].text;
  }
  set_spawn_for_real(0);
}

}  // namespace

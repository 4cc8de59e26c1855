// The Qt backend's tests run on Qt's offscreen platform, with the backend installed once.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

#include "platform/qt_backend.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Listing the tests (CTest's discovery) needs no application.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
  if (!install_qt_backend(argc, argv)) return 1;
  const int result = RUN_ALL_TESTS();
  uninstall_qt_backend();
  return result;
}

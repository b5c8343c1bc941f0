// One main for every test executable: Qt on the offscreen platform, then GoogleTest.
#include <QApplication>
#include <QDialog>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/Modal.h"

// A dialog that no scripted reply or driver answers fails its test this long
// after it opened (and is closed), well before the runner's own timeout.
constexpr int kModalDeadlineMs = 20000;

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  platform::WatchModals(kModalDeadlineMs, [](QDialog& dialog, const std::string& why) {
    ADD_FAILURE() << "the dialog \"" << dialog.windowTitle().toStdString() << "\": " << why;
  });
  return RUN_ALL_TESTS();
}

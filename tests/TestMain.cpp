// One main for every test executable: Qt on the offscreen platform, then GoogleTest.
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dialogs/Modal.h"
#include "TestSupport.h"

// A dialog that no scripted reply or driver answers fails its test this long
// after it opened (and is closed), well before the runner's own timeout.
constexpr int kModalDeadlineMs = 20000;

// What CTest takes for "skipped" (SKIP_RETURN_CODE in tests/CMakeLists.txt):
// an executable whose tests passed but some skipped is not shown as passed.
constexpr int kSkippedExitCode = 77;

namespace {

// The reason a skipped test gave, empty when it gave none.
std::string SkipReason(const ::testing::TestResult& result) {
  for (int i = 0; i < result.total_part_count(); ++i)
    if (result.GetTestPartResult(i).skipped()) return result.GetTestPartResult(i).message();
  return "";
}

// Lists the skipped tests; in CI every one that a CI machine could run is a
// failure, since CI exists to run them. Returns how many count as failures.
int ReportSkips(bool inCi) {
  int failures = 0;
  const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
  for (int s = 0; s < unit.total_test_suite_count(); ++s) {
    const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
    for (int t = 0; t < suite.total_test_count(); ++t) {
      const ::testing::TestInfo& test = *suite.GetTestInfo(t);
      if (!test.should_run() || !test.result()->Skipped()) continue;
      const std::string reason = SkipReason(*test.result());
      const bool fails = inCi && reason.rfind(kNeverInCi, 0) != 0;
      failures += fails;
      std::fprintf(stderr, "%s %s.%s: %s\n", fails ? "FAILED, skipped in CI:" : "skipped:",
                   suite.name(), test.name(), reason.c_str());
    }
  }
  return failures;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  platform::WatchModals(kModalDeadlineMs, [](QDialog& dialog, const std::string& why) {
    // A box says what it is about by its text: an error box names its failure.
    const auto* box = qobject_cast<QMessageBox*>(&dialog);
    ADD_FAILURE() << "the dialog \"" << dialog.windowTitle().toStdString() << "\""
                  << (box ? " (" + box->text().toStdString() + ")" : std::string()) << ": " << why;
  });
  const int status = RUN_ALL_TESTS();
  if (::testing::UnitTest::GetInstance()->skipped_test_count() == 0) return status;
  if (ReportSkips(InCi()) > 0) return 1;
  return status != 0 ? status : kSkippedExitCode;
}

#pragma once
// Small helpers shared by the tests.
#include <QApplication>
#include <QColor>
#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QPalette>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include <unistd.h>

#include "platform/dialogs/Modal.h"

// Qt's values as a failure shows them.
inline void PrintTo(const QRect& r, std::ostream* os) {
  *os << "QRect(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
}
inline void PrintTo(const QSize& s, std::ostream* os) {
  *os << "QSize(" << s.width() << " x " << s.height() << ")";
}
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

inline std::string TestDataPath(const std::string& name) {
  return std::string(SCRIVORA_TEST_DATA) + "/" + name;
}

// True where the environment says CI (CI set, as .ci/run and most CI systems
// do): there a skipped test fails the run, since CI is where everything runs.
inline bool InCi() {
  const char* ci = std::getenv("CI");
  return ci && *ci && std::strcmp(ci, "0") != 0 && std::strcmp(ci, "false") != 0;
}
// Starts the reason of a skip that no CI machine could avoid; such a skip
// stays a skip in CI.
inline constexpr char kNeverInCi[] = "never runs in CI: ";

// While one lives, the test has `seconds` to finish what it names: past that,
// the executable stops at once with a message naming it, so a loop that spins
// fails in seconds rather than at the test runner's time-out.
class TDeadline {
 public:
  explicit TDeadline(std::string what, int seconds = 10)
      : what_(std::move(what)), outerDue_(Watch().due.load()), outerWhat_(Watch().what.load()),
        outerSeconds_(Watch().seconds.load()) {
    Set(Now() + seconds * 1000LL, what_.c_str(), seconds);
  }
  // The deadline of an enclosing one, if any, holds again.
  ~TDeadline() { Set(outerDue_, outerWhat_, outerSeconds_); }
  TDeadline(const TDeadline&) = delete;
  TDeadline& operator=(const TDeadline&) = delete;

 private:
  struct TWatch {
    std::atomic<long long> due{0};  // ms on the steady clock; 0: nothing watched
    std::atomic<const char*> what{""};
    std::atomic<int> seconds{0};
  };
  static void Set(long long due, const char* what, int seconds) {
    Watch().due.store(0);
    Watch().what.store(what);
    Watch().seconds.store(seconds);
    Watch().due.store(due);
  }
  static long long Now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  // One watcher per executable, for its whole life: it only reads atomics, so
  // it may outlive everything at exit.
  static TWatch& Watch() {
    static TWatch* watch = [] {
      auto* w = new TWatch;
      std::thread([w] {
        for (;;) {
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
          const long long due = w->due.load();
          if (due == 0 || Now() < due) continue;
          char message[512];
          const int n = std::snprintf(message, sizeof message,
                                      "\nFAILED: %s did not finish within %d s\n",
                                      w->what.load(), w->seconds.load());
          if (n > 0) (void)!::write(STDERR_FILENO, message, static_cast<size_t>(n));
          ::_exit(1);
        }
      }).detach();
      return w;
    }();
    return *watch;
  }

  std::string what_;
  long long outerDue_;
  const char* outerWhat_;
  int outerSeconds_;
};

// Runs `action` on the modal widget as soon as one is shown, however slow the
// machine: polls the event loop the modal dialog runs. A modal that never
// shows, or that the action leaves open, fails the test instead of hanging it.
// It announces itself, so that the dialog may run for real in scripted mode.
inline void WhenModal(std::function<void(QWidget*)> action, int deadlineMs = 30000) {
  platform::AllowRealModal();
  auto* timer = new QTimer;
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, deadlineMs, action = std::move(action)] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) {
      if (clock->elapsed() > deadlineMs) {
        ADD_FAILURE() << "no modal dialog appeared";
        timer->stop();
        timer->deleteLater();
      }
      return;
    }
    timer->stop();
    timer->deleteLater();
    QPointer<QWidget> answered = modal;
    action(modal);
    QTimer::singleShot(deadlineMs, [answered] {
      if (answered && answered->isVisible()) {
        ADD_FAILURE() << "the modal dialog stayed open";
        if (auto* dialog = qobject_cast<QDialog*>(answered.data())) dialog->reject();
      }
    });
  });
  timer->start();
}

// The inks on the first page of a PDF file, rendered at a low resolution: the
// most saturated pixel (max - min of its channels) and the lowest channel of any
// pixel, which shows ink of any colour.
struct TPdfInks {
  int saturation = 0;  // 0 for a page in greys only
  QColor mostSaturated;
  int lowest = 255;    // 255 for a blank page
};
inline TPdfInks ReadPdfInks(const QString& pdf) {
  TPdfInks inks;
  const QString png = pdf + ".page";
  QProcess::execute("pdftoppm", {"-png", "-r", "30", "-f", "1", "-l", "1", "-singlefile", pdf, png});
  const QImage image(png + ".png");
  if (image.isNull()) {
    ADD_FAILURE() << "pdftoppm could not render " << pdf.toStdString();
    return inks;
  }
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      const int high = std::max({c.red(), c.green(), c.blue()});
      const int low = std::min({c.red(), c.green(), c.blue()});
      if (high - low > inks.saturation) {
        inks.saturation = high - low;
        inks.mostSaturated = c;
      }
      inks.lowest = std::min(inks.lowest, low);
    }
  return inks;
}

// A dark theme's colours, as Fusion with a dark palette shows them: light text
// on dark faces and fields.
inline QPalette DarkPalette() {
  QPalette p;
  const struct {
    QPalette::ColorRole role;
    QColor color;
  } roles[] = {
      {QPalette::Window, QColor(53, 53, 53)},  {QPalette::WindowText, QColor(238, 238, 236)},
      {QPalette::Base, QColor(35, 35, 35)},    {QPalette::Text, QColor(238, 238, 236)},
      {QPalette::Button, QColor(53, 53, 53)},  {QPalette::ButtonText, QColor(238, 238, 236)},
      {QPalette::Light, QColor(80, 80, 80)},   {QPalette::Dark, QColor(25, 25, 25)},
      {QPalette::Mid, QColor(40, 40, 40)},
  };
  for (const auto& r : roles) p.setColor(r.role, r.color);
  return p;
}

// Sets the application's palette for a scope, the one before coming back at its
// end. Qt hands a new one on to the existing windows from its event loop.
class PaletteScope {
 public:
  explicit PaletteScope(const QPalette& palette) : saved_(QApplication::palette()) {
    QApplication::setPalette(palette);
    QApplication::processEvents();
  }
  ~PaletteScope() {
    QApplication::setPalette(saved_);
    QApplication::processEvents();
  }
  PaletteScope(const PaletteScope&) = delete;
  PaletteScope& operator=(const PaletteScope&) = delete;

 private:
  QPalette saved_;
};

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
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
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

// The bytes of the file at `path`; "" when there is none.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes `bytes` as the whole of the file at `path`.
inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The names in `folder` by their bytes, as the system lists them (Qt lists no
// name that is not UTF-8); none when it cannot be read.
inline std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  DIR* entries = ::opendir(folder.c_str());
  if (!entries) return names;
  while (const dirent* entry = ::readdir(entries))
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names.emplace_back(entry->d_name);
  ::closedir(entries);
  return names;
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

// Makes this process the user nobody (uid and gid 65534) with `groups` as its
// only supplementary groups, none unless given, as a child of a test run by
// root does to act as another user; false when it cannot.
inline bool BecomeNobody(const std::vector<gid_t>& groups = {}) {
  return ::setgroups(groups.size(), groups.data()) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
}

// Runs `body` in a forked child and returns the report `body` writes. The
// child's failures are this test's: each failed EXPECT or ASSERT, ADD_FAILURE
// (an unanswered box is one) and exception in the child reaches the test's
// result with its place and whole message, and so does a child that dies,
// ends before its report, or still runs after `seconds` (it is then killed).
// The child, which may change its user or limits, ends with `body`.
inline std::string ReportFromChild(const std::function<void(std::string& report)>& body,
                                   int seconds = 60) {
  const ::testing::TestResult& result = *::testing::UnitTest::GetInstance()->current_test_info()->result();
  const int earlierParts = result.total_part_count();  // the parent's, which the child inherits
  int channel[2];
  if (::pipe(channel) != 0) {
    ADD_FAILURE() << "no pipe to a child";
    return "";
  }
  std::fflush(nullptr);  // nothing buffered is written twice
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(channel[0]);
    std::string report;
    try {
      body(report);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "exception: " << e.what();
    } catch (...) {
      ADD_FAILURE() << "unknown exception";
    }
    // Frames of a kind letter, a length and the bytes: R the report, F a
    // failure (file, line and message apart by NULs), E the end.
    std::string frames;
    auto frame = [&frames](char kind, const std::string& bytes) {
      frames += kind + std::to_string(bytes.size()) + ":" + bytes;
    };
    frame('R', report);
    for (int i = earlierParts; i < result.total_part_count(); ++i) {
      const ::testing::TestPartResult& part = result.GetTestPartResult(i);
      if (!part.failed()) continue;
      frame('F', std::string(part.file_name() ? part.file_name() : "") + '\0' +
                     std::to_string(part.line_number()) + '\0' + part.message());
    }
    frame('E', "");
    const char* at = frames.data();
    for (size_t left = frames.size(); left > 0;) {
      const ssize_t n = ::write(channel[1], at, left);
      if (n <= 0) ::_exit(3);
      at += n;
      left -= static_cast<size_t>(n);
    }
    ::_exit(0);
  }
  ::close(channel[1]);
  if (pid < 0) {
    ::close(channel[0]);
    ADD_FAILURE() << "fork failed";
    return "";
  }
  std::string frames;
  const auto due = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  bool late = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      late = true;
      break;
    }
    pollfd readable{channel[0], POLLIN, 0};
    const int ready = ::poll(&readable, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(channel[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    frames.append(buffer, static_cast<size_t>(n));
  }
  ::close(channel[0]);
  if (late) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  std::string report;
  bool ended = false;
  for (size_t at = 0; at < frames.size();) {
    const char kind = frames[at];
    const size_t colon = frames.find(':', at);
    if (colon == std::string::npos) break;
    const size_t length = std::stoul(frames.substr(at + 1, colon - at - 1));
    if (colon + 1 + length > frames.size()) break;
    const std::string bytes = frames.substr(colon + 1, length);
    at = colon + 1 + length;
    if (kind == 'R') report = bytes;
    if (kind == 'E') ended = true;
    if (kind != 'F') continue;
    const size_t fileEnd = bytes.find('\0');
    const size_t lineEnd = bytes.find('\0', fileEnd + 1);
    const std::string file = bytes.substr(0, fileEnd);
    const int line = std::atoi(bytes.substr(fileEnd + 1, lineEnd - fileEnd - 1).c_str());
    ADD_FAILURE_AT(file.empty() ? "unknown file" : file.c_str(), line)
        << "in a forked child: " << bytes.substr(lineEnd + 1);
  }
  if (late)
    ADD_FAILURE() << "the forked child did not finish within " << seconds << " s";
  else if (WIFSIGNALED(status))
    ADD_FAILURE() << "the forked child was killed by signal " << WTERMSIG(status);
  else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !ended)
    ADD_FAILURE() << "the forked child ended (status " << WEXITSTATUS(status) << ") before its report";
  return report;
}

// The random source of a test's random cases: seeded from SCRIVORA_SEED when
// it is set, to replay a failure, else afresh. While it lives, every failure
// names the seed and how to replay it.
class TRandomCases {
 public:
  TRandomCases()
      : seed_(ChooseSeed()), engine_(seed_), trace_(__FILE__, __LINE__, ReplayLine(seed_)) {
    std::cout << ReplayLine(seed_) << "\n";  // also when the test dies of its deadline
  }
  TRandomCases(const TRandomCases&) = delete;
  TRandomCases& operator=(const TRandomCases&) = delete;

  std::mt19937& Engine() { return engine_; }
  unsigned Seed() const { return seed_; }

 private:
  static unsigned ChooseSeed() {
    const char* given = std::getenv("SCRIVORA_SEED");
    if (given && *given) return static_cast<unsigned>(std::strtoul(given, nullptr, 10));
    return std::random_device{}();
  }
  static std::string ReplayLine(unsigned seed) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "";
    return "random cases of seed " + std::to_string(seed) + "; to replay them: SCRIVORA_SEED=" +
           std::to_string(seed) + " " + program_invocation_short_name +
           (test ? " --gtest_filter=" + name : std::string());
  }

  unsigned seed_;
  std::mt19937 engine_;
  ::testing::ScopedTrace trace_;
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

#include "platform/forms/QtStart.h"

#include <QApplication>
#include <QByteArray>
#include <QMessageLogContext>
#include <QString>

#include "platform/forms/XDisplay.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace platform {

namespace {

// The one line printed when no display can be opened.
constexpr const char* kNoDisplayMessage =
    "scrivora : aucun affichage graphique n'est accessible, la fenêtre ne peut pas s'ouvrir.";

// While Qt starts, its messages are held back: a platform that cannot start
// ends in a fatal message, and then only our own line is printed. Once Qt is
// up, the held messages go out as they would have.
struct HeldMessage {
  QtMsgType type;
  QByteArray category;
  QString text;
};
std::mutex gHeldLock;
std::vector<HeldMessage> gHeld;
QtMessageHandler gPrevious = nullptr;

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    std::fputs(kNoDisplayMessage, stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    // Nothing of the program runs yet and Qt is half made: end here, without
    // Qt's abort and without running exit handlers against it.
    _exit(1);
  }
  std::lock_guard<std::mutex> lock(gHeldLock);
  gHeld.push_back({type, QByteArray(context.category ? context.category : ""), text});
}

void ReleaseHeldMessages() {
  qInstallMessageHandler(gPrevious);
  std::vector<HeldMessage> held;
  {
    std::lock_guard<std::mutex> lock(gHeldLock);
    held.swap(gHeld);
  }
  for (const HeldMessage& m : held) {
    QMessageLogContext context(nullptr, 0, nullptr, m.category.constData());
    if (gPrevious) {
      gPrevious(m.type, context, m.text);
    } else {
      std::fputs(qUtf8Printable(qFormatLogMessage(m.type, context, m.text)), stderr);
      std::fputc('\n', stderr);
    }
  }
}

}  // namespace

bool SessionBusKnown(const char* address, const char* runtimeDir) {
  // libdbus's own order: the variable unless empty, then the user's bus socket,
  // which counts only as a socket this user owns (lstat: a link is not one).
  if (address && *address) return true;
  if (!runtimeDir) return false;
  struct stat st {};
  const std::string socket = std::string(runtimeDir) + "/bus";
  return ::lstat(socket.c_str(), &st) == 0 && st.st_uid == ::getuid() && S_ISSOCK(st.st_mode);
}

bool SessionBusKnown() {
  return SessionBusKnown(std::getenv("DBUS_SESSION_BUS_ADDRESS"), std::getenv("XDG_RUNTIME_DIR"));
}

void StayOffAbsentSessionBus(const std::string& autolaunchedBus) {
  if (SessionBusKnown()) return;
  // Named here, it is used as it is: libdbus never runs its own autolaunch,
  // which would start a bus where this one went meanwhile.
  // Nothing can ever be made under /dev/null (ENOTDIR, even for root): every
  // connection fails at once, with nothing launched and nothing written.
  const std::string address =
      autolaunchedBus.empty() ? "unix:path=/dev/null/scrivora-no-session-bus" : autolaunchedBus;
  ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
}

TQtStart::TQtStart(const char* programName) : name_(programName && *programName ? programName : "scrivora") {
  argv_[argc_++] = name_.data();
  const char* chosen = std::getenv("QT_QPA_PLATFORM");
  const bool userChose = chosen && *chosen;
  const bool busKnown = SessionBusKnown();
  // Only what is needed opens the display: a choice of platform, or a bus to find.
  TXDisplayProbe x;
  if (!userChose || !busKnown) x = ProbeXDisplay(!busKnown);
  StayOffAbsentSessionBus(x.autolaunchedBus);
  // Where an X display is reachable, beside Wayland too (XWayland), the program
  // runs on it: Wayland lets no program place its windows.
  if (!userChose && x.reachable) {
    argv_[argc_++] = const_cast<char*>("-platform");
    argv_[argc_++] = const_cast<char*>("xcb");
  }
  argv_[argc_] = nullptr;
  gPrevious = qInstallMessageHandler(HoldMessage);
  qt_ = std::make_unique<QApplication>(argc_, argv_);
  ReleaseHeldMessages();
}

TQtStart::~TQtStart() = default;

}  // namespace platform

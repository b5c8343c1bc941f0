#pragma once
// Qt started the way a program that reads no command line needs it, for the
// program's whole run.
#include <memory>
#include <string>

class QApplication;

namespace platform {

class TQtStart {
 public:
  // `programName` is argv[0] (may be null). Qt sees only that name: its own
  // options (-reverse, -style, -stylesheet, -platform, -display...) are not
  // honoured. QT_QPA_PLATFORM set by the user is obeyed; otherwise an X display
  // that accepts the program is used whenever there is one, Wayland's or not.
  // Without a display, one French line goes to standard error and the
  // process ends with status 1, Qt's own English advice and abort withheld.
  explicit TQtStart(const char* programName);
  ~TQtStart();
  TQtStart(const TQtStart&) = delete;
  TQtStart& operator=(const TQtStart&) = delete;

 private:
  std::string name_;
  // The program's name, and Qt's platform where the program chooses it.
  int argc_ = 0;
  char* argv_[4] = {};
  std::unique_ptr<QApplication> qt_;
};

// With no session bus known, points D-Bus at `autolaunchedBus`, the bus that
// the X11 autolaunch already runs on the display (see XDisplay.h), or, when
// that is "", at an address where none can ever be, so that no library in this
// process starts a bus of its own (libdbus's X11 autolaunch leaves a daemon and
// ~/.dbus behind). A bus named by DBUS_SESSION_BUS_ADDRESS, or the user's bus
// socket in XDG_RUNTIME_DIR, is left alone. Call before Qt starts.
void StayOffAbsentSessionBus(const std::string& autolaunchedBus);
// True when libdbus would find a session bus without starting one: the
// address is not empty, or `runtimeDir`/bus is a socket of this user.
bool SessionBusKnown(const char* address, const char* runtimeDir);
// The same for this process's environment.
bool SessionBusKnown();

}  // namespace platform

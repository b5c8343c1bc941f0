#pragma once
// What the X display named by DISPLAY offers before Qt starts: whether this
// program may open it, and the session bus that libdbus's X11 autolaunch
// already runs on it.
#include <string>

namespace platform {

struct TXDisplayProbe {
  // DISPLAY names a server that accepts this program's connection.
  bool reachable = false;
  // The address of the session bus that the X11 autolaunch started for this
  // user and machine on that display (its selection owned, the address on the
  // owner's window), or "".
  std::string autolaunchedBus;
};

// Opens the display DISPLAY names, if any, and reads the autolaunched bus when
// `lookForBus` says so; then closes it. Starts nothing and writes nothing, on
// the server (no atom is created) or on disk.
TXDisplayProbe ProbeXDisplay(bool lookForBus);

// The X selection that a bus autolaunched for `user` on the machine
// `machineId` owns, as libdbus's dbus-launch names it.
std::string AutolaunchSelection(const std::string& user, const std::string& machineId);

}  // namespace platform

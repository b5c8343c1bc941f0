#include "platform/forms/XDisplay.h"

#include <xcb/xcb.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>

namespace platform {
namespace {

// The machine's id as libdbus reads it: its own copy first, then the system's.
std::string MachineId() {
  for (const char* file : {"/var/lib/dbus/machine-id", "/etc/machine-id"}) {
    std::ifstream in(file);
    std::string id;
    if (in >> id && id.size() == 32) return id;
  }
  return {};
}

// A reply of xcb, freed with its scope.
template <class T>
using TReply = std::unique_ptr<T, decltype(&std::free)>;
template <class T>
TReply<T> Reply(T* reply) {
  return TReply<T>(reply, &std::free);
}

// Asks for the atom of `name` only if the server already knows it: nothing is
// created on the server. The answer is read with ExistingAtom.
xcb_intern_atom_cookie_t AskExistingAtom(xcb_connection_t* x, const std::string& name) {
  return xcb_intern_atom(x, 1, static_cast<uint16_t>(name.size()), name.data());
}
// The atom asked for, or XCB_ATOM_NONE.
xcb_atom_t ExistingAtom(xcb_connection_t* x, xcb_intern_atom_cookie_t asked) {
  auto reply = Reply(xcb_intern_atom_reply(x, asked, nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// What dbus-launch left on the display: the owner of the bus's selection
// holds its address in a property, as dbus-launch itself reads it back.
std::string AutolaunchedBus(xcb_connection_t* x) {
  const std::string machine = MachineId();
  const passwd* user = ::getpwuid(::getuid());
  if (machine.empty() || !user) return {};
  // Both asked before either answer is awaited: one round trip to the server,
  // before the window shows, however far the display is.
  const xcb_intern_atom_cookie_t selectionAsked = AskExistingAtom(x, AutolaunchSelection(user->pw_name, machine));
  const xcb_intern_atom_cookie_t addressAsked = AskExistingAtom(x, "_DBUS_SESSION_BUS_ADDRESS");
  const xcb_atom_t selection = ExistingAtom(x, selectionAsked);
  const xcb_atom_t addressAtom = ExistingAtom(x, addressAsked);
  if (selection == XCB_ATOM_NONE || addressAtom == XCB_ATOM_NONE) return {};
  auto owner = Reply(xcb_get_selection_owner_reply(x, xcb_get_selection_owner(x, selection), nullptr));
  if (!owner || owner->owner == XCB_WINDOW_NONE) return {};
  auto property = Reply(xcb_get_property_reply(
      x, xcb_get_property(x, 0, owner->owner, addressAtom, XCB_ATOM_STRING, 0, 1024), nullptr));
  if (!property || property->format != 8 || property->bytes_after != 0) return {};
  const auto* text = static_cast<const char*>(xcb_get_property_value(property.get()));
  return std::string(text, static_cast<size_t>(xcb_get_property_value_length(property.get())));
}

}  // namespace

std::string AutolaunchSelection(const std::string& user, const std::string& machineId) {
  return "_DBUS_SESSION_BUS_SELECTION_" + user + "_" + machineId;
}

TXDisplayProbe ProbeXDisplay(bool lookForBus) {
  TXDisplayProbe probe;
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return probe;
  xcb_connection_t* x = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(x) == 0) {
    probe.reachable = true;
    if (lookForBus) probe.autolaunchedBus = AutolaunchedBus(x);
  }
  xcb_disconnect(x);
  return probe;
}

}  // namespace platform

// Leaves on the X display what libdbus's X11 autolaunch (dbus-launch) leaves
// there for a session bus it started, for machines without dbus-x11: a window
// holding the bus's address and pid in its properties, owning the selection
// _DBUS_SESSION_BUS_SELECTION_<user>_<machine id>. Prints "ready" once it
// does, then stays until the display goes or it is killed.
//   x_bus_owner ADDRESS PID MACHINE_ID
#include <xcb/xcb.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
xcb_atom_t Atom(xcb_connection_t* x, const std::string& name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      x, xcb_intern_atom(x, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : 0;
  std::free(reply);
  return atom;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: x_bus_owner ADDRESS PID MACHINE_ID\n");
    return 2;
  }
  const std::string address = argv[1];
  const uint32_t pid = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
  const passwd* user = ::getpwuid(::getuid());
  if (!user) return 1;
  xcb_connection_t* x = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(x)) return 1;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
  const xcb_window_t window = xcb_generate_id(x);
  xcb_create_window(x, XCB_COPY_FROM_PARENT, window, screen->root, -20, -20, 10, 10, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
  xcb_change_property(x, XCB_PROP_MODE_REPLACE, window, Atom(x, "_DBUS_SESSION_BUS_ADDRESS"), XCB_ATOM_STRING, 8,
                      static_cast<uint32_t>(address.size()), address.data());
  xcb_change_property(x, XCB_PROP_MODE_REPLACE, window, Atom(x, "_DBUS_SESSION_BUS_PID"), XCB_ATOM_CARDINAL, 32, 1,
                      &pid);
  const std::string selection = std::string("_DBUS_SESSION_BUS_SELECTION_") + user->pw_name + "_" + argv[3];
  xcb_set_selection_owner(x, window, Atom(x, selection), XCB_CURRENT_TIME);
  std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));  // all of it done
  std::puts("ready");
  std::fflush(stdout);
  while (xcb_generic_event_t* event = xcb_wait_for_event(x)) std::free(event);
  xcb_disconnect(x);
  return 0;
}

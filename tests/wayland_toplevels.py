#!/usr/bin/env python3
"""Reads what a Qt client told a Wayland compositor (its WAYLAND_DEBUG=client
log) and checks the program's windows there: each has the app id of the
desktop file; every window but the main one is a transient child of another;
a window of fixed size (its minimum and maximum sizes equal) is exactly that
size, so that Qt drew no frame of its own around it (a frame of Qt's, with its
minimise and maximise buttons, makes the window larger than its contents).

  wayland_toplevels.py LOG MAIN_TITLE APP_ID
Prints one line per window and exits 1 when a check fails."""
import re
import sys

log, main_title, app_id = sys.argv[1:4]
windows = []  # in the order they were made
by_toplevel = {}
by_surface = {}
request = re.compile(r"-> (xdg_surface|xdg_toplevel)@(\d+)\.(\w+)\((.*)\)\s*$")
for line in open(log, encoding="utf-8", errors="replace"):
    m = request.search(line)
    if not m:
        continue
    kind, number, name, args = m.groups()
    if kind == "xdg_surface" and name == "get_toplevel":
        toplevel = re.search(r"xdg_toplevel@(\d+)", args).group(1)
        window = {"title": None, "app": None, "parent": None, "min": None, "max": None, "size": None}
        windows.append(window)
        by_toplevel[toplevel] = window
        by_surface[number] = window
    elif kind == "xdg_surface" and name == "set_window_geometry" and number in by_surface:
        x, y, w, h = (int(v) for v in args.split(","))
        by_surface[number]["size"] = (w, h)
    elif kind == "xdg_toplevel" and number in by_toplevel:
        window = by_toplevel[number]
        if name == "set_title":
            window["title"] = args.strip('"')
        elif name == "set_app_id":
            window["app"] = args.strip('"')
        elif name == "set_parent":
            parent = re.search(r"xdg_toplevel@(\d+)", args)
            window["parent"] = by_toplevel.get(parent.group(1)) if parent else None
        elif name in ("set_min_size", "set_max_size"):
            window[name[4:7]] = tuple(int(v) for v in args.split(","))

failures = 0
def fail(text):
    global failures
    print("FAIL: " + text)
    failures += 1

if not any(w["title"] == main_title for w in windows):
    fail("no window titled %r" % main_title)
for w in windows:
    fixed = w["min"] is not None and w["min"] == w["max"] and w["min"] != (0, 0)
    parent = w["parent"]["title"] if w["parent"] else None
    print("%s: app id %s, child of %s, %s, %s" % (
        w["title"], w["app"], parent, "fixed size %dx%d" % w["min"] if fixed else "sizeable",
        "window %dx%d" % w["size"] if w["size"] else "no geometry"))
    if w["app"] != app_id:
        fail("%s: app id %r, not %r" % (w["title"], w["app"], app_id))
    if w["title"] != main_title and parent is None:
        fail("%s: a window of its own, no transient child of its window" % w["title"])
    if fixed and w["size"] != w["min"]:
        fail("%s: framed by Qt (window %s for contents %s): minimise and maximise buttons"
             % (w["title"], w["size"], w["min"]))
sys.exit(1 if failures else 0)

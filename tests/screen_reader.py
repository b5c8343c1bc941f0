"""The program as a screen reader meets it, through the real AT-SPI bus: the
main window's tool bar and status bar, then every dialog opened as a user
would, walked with the Tab key. Each dialog must take the keyboard, go round
every control it shows and come back to the first, reach its closing buttons on
the way, read every control it stops at by a name of its own, and close on
Escape. Run by tests/screen_reader.sh inside a private bus; starts the program
itself once it listens, so that no announcement is missed, and ends it.
  /usr/bin/python3 tests/screen_reader.py PROGRAM LOG
Prints the Tab order of each dialog; ends with "N passed, N failed".
"""
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

# Every call into the program gives up after this long, so that a program that
# stops answering fails the test instead of hanging it.
pyatspi.setTimeout(5000, 15000)

# Roles whose children are items, not controls that Tab stops at.
ITEM_HOLDERS = {pyatspi.ROLE_LIST, pyatspi.ROLE_LIST_BOX, pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE,
                pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_MENU_BAR,
                pyatspi.ROLE_MENU, pyatspi.ROLE_POPUP_MENU, pyatspi.ROLE_PAGE_TAB_LIST}
MAX_TABS = 60
# How long a key may take to move the focus on a loaded machine: Tab that has
# not moved it by then stays where it is.
KEY_SECONDS = 5

failures = []
passed = 0

# The control that last took the focus, as the program announces it: what a
# screen reader reads after each key.
announced = {"focus": None}


def on_focus(event):
    if event.detail1:
        announced["focus"] = event.source


pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")


def fail(what, why):
    failures.append(f"{what}: {why}")
    print(f"FAIL: {what}: {why}", flush=True)


def wait(condition, seconds):
    """The condition's first true value within `seconds`, else None; the
    program's announcements are taken in meanwhile."""
    end = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while True:
        while context.pending():
            context.iteration(False)
        try:
            value = condition()
        except Exception:  # an object gone while it was read
            value = None
        if value:
            return value
        if time.monotonic() > end:
            return None
        time.sleep(0.02)


def program():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "scrivora":
            return app
    return None


def has(accessible, *states):
    current = accessible.getState()
    return all(current.contains(s) for s in states)


def window(title):
    """The program's shown window of that title, or None."""
    app = program()
    if app is None:
        return None
    for i in range(app.childCount):
        w = app.getChildAtIndex(i)
        if w is not None and w.name == title and has(w, pyatspi.STATE_SHOWING):
            return w
    return None


def controls(root):
    """Every object under root, items of lists and boxes left out."""
    for i in range(root.childCount):
        child = root.getChildAtIndex(i)
        if child is None:
            continue
        yield child
        if child.getRole() not in ITEM_HOLDERS:
            yield from controls(child)


def within(accessible, win):
    for _ in range(30):
        if accessible is None:
            return False
        if accessible == win:
            return True
        accessible = accessible.parent
    return False


def focused(win):
    """The control of win that was last announced as focused, if it still is."""
    f = announced["focus"]
    if f is not None and within(f, win) and has(f, pyatspi.STATE_FOCUSED):
        return f
    return None


def focus_other_than(win, current):
    f = focused(win)
    return f if f is not None and f != current else None


def reachable(win):
    """The controls the dialog shows that Tab may stop at (labels, which only
    a click selects, are none)."""
    return [c for c in controls(win)
            if c.getRole() != pyatspi.ROLE_LABEL
            and has(c, pyatspi.STATE_FOCUSABLE, pyatspi.STATE_SHOWING, pyatspi.STATE_SENSITIVE)]


def showing_focused(win):
    """Every shown control that says it has the focus: the one that has it, and
    a field that hands its focus to it (as a font's field to its list)."""
    return [c for c in controls(win) if has(c, pyatspi.STATE_FOCUSED, pyatspi.STATE_SHOWING)]


def named(win, role, name):
    for c in controls(win):
        if c.getRole() == role and c.name == name:
            return c
    return None


def describe(c):
    return f"[{c.getRoleName()}] {c.name!r}" if c is not None else "nothing"


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=10).stdout.strip()


def key(name):
    xdotool("key", "--clearmodifiers", name)


def take_keyboard(title):
    """Gives the X keyboard focus to the window of that title, as a click on it
    would; true once it holds it."""
    pattern = "^" + re.escape(title) + "$"

    def holds():
        if xdotool("getwindowname", xdotool("getwindowfocus")) == title:
            return True
        for wid in xdotool("search", "--onlyvisible", "--name", pattern).split():
            xdotool("windowfocus", wid)
        return False
    return wait(holds, 10)


def press(win, role, name):
    """Presses the control as a screen reader's action does."""
    control = named(win, role, name) if win is not None else None
    if control is None:
        return False
    actions = control.queryAction()
    for i in range(actions.nActions):
        if actions.getName(i) in ("Press", "press"):
            actions.doAction(i)
            return True
    return False


def items(box):
    """The names of a combo box's choices."""
    names = set()
    for i in range(box.childCount):
        holder = box.getChildAtIndex(i)
        for j in range(holder.childCount if holder is not None else 0):
            item = holder.getChildAtIndex(j)
            if item is not None:
                names.add(item.name)
    return names


def own_name_faults(stops):
    """What keeps each control from being read by a name of its own."""
    faults = []
    seen = {}
    for c in stops:
        name = c.name.strip()
        if not re.search(r"\w", name):
            faults.append(f"{describe(c)} has no name to read")
            continue
        if c.getRole() == pyatspi.ROLE_COMBO_BOX and name in items(c):
            faults.append(f"{describe(c)} is read by the choice it shows, not by its label")
        if name in seen:
            faults.append(f"{describe(c)} reads as {describe(seen[name])} does")
        seen.setdefault(name, c)
    return faults


def missed(win, reached):
    """What the dialog shows that Tab never came to: a radio button counts as
    reached with its group, whose checked button alone Tab stops at."""
    groups = {c.parent for c in reached if c.getRole() == pyatspi.ROLE_RADIO_BUTTON}
    return [c for c in reachable(win) if c not in reached
            and not (c.getRole() == pyatspi.ROLE_RADIO_BUTTON and c.parent in groups)]


def walk(what, title, closers, typed=None):
    """Walks the dialog of that title, shown now, with Tab, then closes it with
    Escape; counts it passed when nothing failed."""
    global passed
    count = len(failures)
    win = wait(lambda: window(title), 15)
    if win is None:
        fail(what, f"no window {title!r} appeared")
        return
    if not take_keyboard(title):
        fail(what, "the dialog never got the keyboard")
    start = wait(lambda: focused(win), 10)
    if start is None:
        fail(what, "no control has the focus")
    else:
        if typed:
            xdotool("type", "--delay", "20", typed)
        stops = [start]
        reached = set(showing_focused(win))
        current = start
        for _ in range(MAX_TABS):
            key("Tab")
            moved = wait(lambda: focus_other_than(win, current), KEY_SECONDS)
            if moved is None:
                if current == start and len(reachable(win)) == 1:
                    break  # one control: Tab keeps it
                fail(what, f"Tab stays on {describe(current)}")
                break
            current = moved
            if current == start:
                break
            if current in stops:
                fail(what, f"Tab goes round without the first control, back to {describe(current)}")
                break
            stops.append(current)
            reached.update(showing_focused(win))
        else:
            fail(what, f"Tab does not come back to the first control in {MAX_TABS} presses")
        print(f"{what}: " + " -> ".join(describe(c) for c in stops), flush=True)
        names = [c.name for c in stops if c.getRole() == pyatspi.ROLE_PUSH_BUTTON]
        for closer in closers:
            if closer not in names:
                fail(what, f"Tab never reaches the button {closer!r}")
        left = missed(win, reached | set(stops))
        if left:
            fail(what, "Tab never reaches " + ", ".join(describe(c) for c in left))
        for fault in own_name_faults(stops):
            fail(what, fault)
    key("Escape")
    if wait(lambda: window(title) is None, 10) is None:
        fail(what, "Escape does not close it")
    if len(failures) == count:
        passed += 1


def check_main_window():
    """The tool bar's hints read once, the status pane read as a status bar."""
    global passed
    count = len(failures)
    main = window("Scrivora [ ]")
    buttons = [c for c in controls(main) if c.getRole() == pyatspi.ROLE_PUSH_BUTTON]
    if len(buttons) < 13:
        fail("main window", f"{len(buttons)} tool bar buttons, not 13")
    for b in buttons:
        if not b.name:
            fail("main window", f"a tool bar button has no name: {describe(b)}")
        if b.description and b.description == b.name:
            fail("main window", f"{describe(b)} reads its hint twice, as name and description")
    bars = [c for c in controls(main) if c.getRole() == pyatspi.ROLE_STATUS_BAR]
    texts = [t.name for bar in bars for t in [bar, *controls(bar)]]
    if not any(t.startswith("Nb lignes : ") for t in texts):
        fail("main window", f"no status bar reads the line count (status bars: {texts})")
    if len(failures) == count:
        passed += 1


def main():
    # The program starts once the listener is known to the bus, which tells it.
    wait(lambda: False, 0.5)
    with open(sys.argv[2], "w") as log:
        started = subprocess.Popen([sys.argv[1]], stdout=log, stderr=subprocess.STDOUT)
    try:
        return read_program()
    finally:
        started.kill()  # its text is modified by now: TERM would ask first
        started.wait(10)


def read_program():
    main_window = wait(lambda: window("Scrivora [ ]"), 30)
    if main_window is None:
        print("FAIL: the program's main window never showed on the bus")
        print("0 passed, 1 failed")
        return 1
    check_main_window()

    def toolbar(hint):
        if not press(window("Scrivora [ ]"), pyatspi.ROLE_PUSH_BUTTON, hint):
            fail(hint, "no such tool bar button")

    toolbar("Ouvrir un fichier")
    walk("open", "Ouvrir un fichier...", ["Ouvrir", "Annuler"])
    toolbar("Enregistrer le fichier")
    walk("save", "Enregistrer un fichier...", ["Enregistrer", "Annuler"], typed="essai")
    toolbar("Chercher texte")
    walk("find", "Rechercher", ["Suivant", "Annuler"], typed="zz")
    toolbar("Remplacer texte")
    walk("replace", "Remplacer", ["Suivant", "Remplacer", "Remplacer tout", "Annuler"], typed="zz")
    toolbar("Imprimer le fichier")
    walk("print", "Imprimer", ["Imprimer", "Annuler"])

    # The configuration dialog, and the three it opens.
    config = "Configuration du logiciel"
    toolbar("Configurer l'application")
    for what, button, title in [("printer set-up", "Config.", "Configuration de l'impression"),
                                ("editor font", "Police de l'éditeur", "Police"),
                                ("printer font", "Police d'impression", "Police")]:
        win = wait(lambda: window(config), 15)
        if win is None or not press(win, pyatspi.ROLE_PUSH_BUTTON, button):
            fail(what, f"no button {button!r} in {config!r}")
            continue
        walk(what, title, ["OK", "Annuler"])
    walk("configuration", config, ["OK", "Annuler"])

    # Message boxes: the About box, and the question before unsaved text is lost.
    toolbar("À propos de Scrivora")
    walk("about box", "Information", ["OK"])
    take_keyboard("Scrivora [ ]")
    xdotool("type", "--delay", "20", "x")
    toolbar("Nouveau fichier")
    walk("question", "Confirmation", ["Oui", "Non", "Annuler"])

    print(f"{passed} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

#pragma once
// The window a dialog gets from the window system, wherever the program runs.
class QDialog;

namespace platform {

// Prepares `dialog`, about to show, as a transient child of the window it
// belongs to (its parent's window, else the one DialogParent() names), so that
// a compositor that places windows itself, as on Wayland, puts it over that
// window. On Wayland, where Qt draws the frames and gives a dialog of fixed
// size minimise and maximise buttons that cut its caption short, such a dialog
// is drawn with a title bar of its own instead: its whole caption and one
// close button, and dragging the bar moves it. Idempotent.
void PrepareDialogWindow(QDialog& dialog);

// True when the program runs on Wayland itself (not on an X display).
bool OnWayland();

}  // namespace platform

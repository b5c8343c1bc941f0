#pragma once
// What a screen reader reads of a combo box, in the program's windows and in
// Qt's dialogs alike.

namespace platform {

// From now on every combo box is named by its label (the label whose buddy it
// is, as a field is), or by its accessible name, and no longer by the choice it
// shows, which stays its value. Safe to call more than once.
void NameBoxesByTheirLabels();

}  // namespace platform

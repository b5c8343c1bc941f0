#pragma once
// The bare Qt window that the editor is measured against: the same widgets as
// the main window (menu bar with three menus, toolbar of 13 buttons, a
// wrapping plain text editor, a status pane), built without the platform layer.
class QMainWindow;
class QPlainTextEdit;

// Fills `window` with those widgets and sizes it as the main window starts;
// returns its text editor.
QPlainTextEdit* BuildBareWindow(QMainWindow& window);

#pragma once
// The program's run, from its title to the forms' end, once Qt is up.

// Sets the title, creates the main window and then the hidden configuration
// dialog, runs the message loop until the main window closes and destroys both
// forms. Returns the exit status: 0, or 1 when a form could not be created
// (the failure was shown in the standard error box).
int RunScrivora();

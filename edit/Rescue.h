#pragma once
// The main window's document when the program ends without asking: its unsaved
// text kept in a new file, and each later opening of the file telling of it.
#include <string>

// Gives the application the rescue of FrmEdit's document (see
// TApplication::SetRescue). The folders a rescue may fall back on are taken now.
void ArmRescue();

// Writes the document's unsaved text, as a save writes it, to a new file
// (textfile/Rescue.h): beside its file, else in the user's Documents folder,
// else in the home folder, never in the program's; an untitled text goes to
// those folders as "sans-titre". One French line on standard error names the
// file, or says that none could be written. Never touches the document's file.
// Returns true when nothing unsaved is left unrescued (nothing was unsaved).
bool RescueUnsavedText();

// At the opening of `path`, before anything else: tells of each text rescued
// beside it, then of each rescued under its name in the user's folders (where
// a folder that took no new file sent it), which the user keeps ("&Non", the
// default) or lets go.
void TellOfRescuedTexts(const std::string& path);

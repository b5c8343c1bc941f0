#pragma once
// The running program's file, for captions and for finding what ships beside it.
#include <string>

namespace platform {

// The program file's full path, and its name without directory.
std::string ProgramFilePath();
std::string ProgramFileName();

// The user's own folder for documents: the Documents folder (XDG) when it
// exists, else the home folder. Ends with '/'.
std::string UserDocumentsFolder();
// The user's home folder, ending with '/'.
std::string UserHomeFolder();

}  // namespace platform

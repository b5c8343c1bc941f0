#pragma once
// The running program's file, for captions and for finding what ships beside it.
#include <string>

namespace platform {

// The program file's full path, and its name without directory.
std::string ProgramFilePath();
std::string ProgramFileName();

}  // namespace platform

#include "platform/files/FileNames.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/core/CodePage.h"
#include "platform/files/FileIo.h"

namespace platform::files {

bool HoldsControlCharacter(std::string_view name) {
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  return false;
}

std::string ShownWithoutControls(std::string name) {
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return name;
}

std::string RealPathOf(const std::string& path) {
  struct stat status {};
  if (path.empty() || ::lstat(path.c_str(), &status) == 0 || errno != ENOENT) return path;
  std::string folder = FolderPart(path);
  const std::string name = BaseName(path);
  if (name.empty()) return path;
  if (folder.size() > 1) folder = RealPathOf(folder.substr(0, folder.size() - 1)) + "/";
  if (::lstat((folder + name).c_str(), &status) == 0) return folder + name;
  std::string real = folder + name;
  if (DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view held = entry->d_name;
      if (!IsValidUtf8(held) && ShownFileName(held) == name) {
        real = folder + std::string(held);
        break;
      }
    }
    ::closedir(dir);
  }
  return real;
}

}  // namespace platform::files

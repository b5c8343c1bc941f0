/*
 * Matches names typed in UTF-8 with entries whose bytes are not UTF-8. FindRealPath settles the
 * folders first, by recursion, then looks for the last part in the real folder. OtherNamesIn lists
 * such entries with both spellings.
 */
#include "platform/files/FileNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "platform/core/CodePage.h"
#include "platform/files/FileIo.h"

namespace platform::files {

namespace {

// Bytes 1 to 31 and 127, and the NUL.
bool IsControlCharacter(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

}  // namespace

// The test compares unsigned values: as a signed char, a byte such as 0xE9 would be negative and
// pass for a control character.
bool HoldsControlCharacter(std::string_view name) {
  return std::any_of(name.begin(), name.end(), IsControlCharacter);
}

std::string ShownWithoutControls(std::string name) {
  std::replace_if(name.begin(), name.end(), IsControlCharacter, '?');
  return name;
}

TRealPath FindRealPath(const std::string& path) {
  struct stat status {};
  if (path.empty() || ::lstat(path.c_str(), &status) == 0 || errno != ENOENT) return {path, {}};
  std::string folder = FolderPart(path);
  const std::string name = BaseName(path);
  if (name.empty()) return {path, {}};
  // The recursion ends at "" or "/", or earlier at the first folder that exists as typed.
  if (folder.size() > 1) {
    TRealPath above = FindRealPath(folder.substr(0, folder.size() - 1));
    if (!above.several.empty()) return {path, above.several};
    folder = above.path + "/";
  }
  // Looked up again because the folder may now be spelled otherwise than typed.
  if (::lstat((folder + name).c_str(), &status) == 0) return {folder + name, {}};
  // With no match the typed name stays, but under the real folder, so a new file lands there.
  std::string real = folder + name;
  int matches = 0;
  for (const std::string& held : FolderEntries(folder)) {
    // A valid UTF-8 entry of that name would already have been found by lstat.
    if (IsValidUtf8(held) || ShownFileName(held) != name) continue;
    if (++matches == 1) real = folder + held;
  }
  if (matches > 1) return {path, name};
  return {real, {}};
}

std::string RealPathOf(const std::string& path) { return FindRealPath(path).path; }

std::vector<TOtherName> OtherNamesIn(const std::string& folder) {
  std::vector<TOtherName> found;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return found;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (IsValidUtf8(name) || HoldsControlCharacter(name)) continue;
    TOtherName other{std::string(name), ShownFileName(name), {}};
    // A link is examined as Open would reach it; the examination opens nothing,
    // so a FIFO or a device it leads to is never waited on.
    if (::fstatat(::dirfd(dir), other.name.c_str(), &other.status, 0) != 0 || !S_ISREG(other.status.st_mode))
      continue;
    found.push_back(std::move(other));
  }
  ::closedir(dir);
  return found;
}

}  // namespace platform::files

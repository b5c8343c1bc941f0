#include "textfile/Rescue.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "platform/core/Error.h"

namespace {

constexpr size_t kMaxNameLength = 255;  // NAME_MAX of the usual file systems
// How many names of one series a rescue tries in a folder before the next place.
constexpr int kMaxNamesInSeries = 1000;

// The `number`-th name of the rescue series of `name`: the first as it is, the
// next ones ending in "-2", "-3"... A name too long for that is cut, never
// inside a UTF-8 character, and marked with a digest of the whole name, so two
// documents alike but for their ends do not share a series.
std::string RescueName(const std::string& name, int number) {
  std::string end(kRescueSuffix);
  if (number > 1) end += "-" + std::to_string(number);
  if (name.size() + end.size() <= kMaxNameLength) return name + end;
  std::uint32_t digest = 2166136261u;  // FNV-1a
  for (const char c : name) digest = (digest ^ static_cast<unsigned char>(c)) * 16777619u;
  char mark[10];
  std::snprintf(mark, sizeof mark, "~%08x", static_cast<unsigned>(digest));
  size_t keep = kMaxNameLength - end.size() - (sizeof mark - 1);
  while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  return name.substr(0, keep) + mark + end;
}

// The number of `entry` in the rescue series of `name`, or 0.
int RescueNumber(const std::string& name, const std::string& entry) {
  if (entry == RescueName(name, 1)) return 1;
  const auto dash = entry.rfind('-');
  if (dash == std::string::npos || dash + 1 == entry.size() || dash + 5 < entry.size()) return 0;
  int number = 0;
  for (size_t i = dash + 1; i < entry.size(); ++i) {
    if (entry[i] < '0' || entry[i] > '9') return 0;
    number = number * 10 + (entry[i] - '0');
  }
  return number > 1 && entry == RescueName(name, number) ? number : 0;
}

// True once every byte is written and on disk.
bool WriteWhole(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return ::fsync(fd) == 0;
}

// Writes the rescue unnamed, then links it under the first free name of its
// series. Returns its path, or "" when this place did not take it; `unsupported`
// then says whether the file system cannot make an unnamed file at all.
std::string WriteUnnamed(const TRescuePlace& place, std::string_view bytes, bool& unsupported) {
  unsupported = false;
  const int fd = ::open(place.folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) {
    unsupported = errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL;
    return {};
  }
  std::string path;
  if (WriteWhole(fd, bytes)) {
    // Linking by descriptor needs a privilege; through /proc it needs none.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int number = 1; number <= kMaxNamesInSeries && path.empty(); ++number) {
      const std::string name = place.folder + RescueName(place.name, number);
      if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0 ||
          ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        path = name;
      else if (errno != EEXIST)
        break;
    }
  }
  ::close(fd);
  return path;
}

// Where no unnamed file can be made: created exclusively under its name, which
// is removed again when the write fails.
std::string WriteNamed(const TRescuePlace& place, std::string_view bytes) {
  for (int number = 1; number <= kMaxNamesInSeries; ++number) {
    const std::string name = place.folder + RescueName(place.name, number);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return {};
    }
    const bool whole = WriteWhole(fd, bytes);
    if (::close(fd) != 0 || !whole) {
      ::unlink(name.c_str());
      return {};
    }
    return name;
  }
  return {};
}

}  // namespace

std::string WriteRescueFile(const std::vector<TRescuePlace>& places, std::string_view bytes) {
  for (const TRescuePlace& place : places) {
    bool unsupported = false;
    std::string path = WriteUnnamed(place, bytes, unsupported);
    if (path.empty() && unsupported) path = WriteNamed(place, bytes);
    if (path.empty()) continue;
    const int folder = ::open(place.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
      ::fsync(folder);  // the name too survives a power cut
      ::close(folder);
    }
    return path;
  }
  const std::string first = places.empty() ? std::string() : places.front().folder + RescueName(places.front().name, 1);
  throw platform::EError("Ne peut créer le fichier " + first);
}

std::vector<std::string> RescuesOf(const std::string& path) {
  const auto slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  std::vector<std::pair<int, std::string>> found;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return {};
  while (const dirent* entry = ::readdir(dir)) {
    const int number = RescueNumber(name, entry->d_name);
    if (number == 0) continue;
    const std::string rescue = folder + entry->d_name;
    struct stat status {};
    if (::lstat(rescue.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid())
      found.emplace_back(number, rescue);
  }
  ::closedir(dir);
  std::sort(found.begin(), found.end());
  std::vector<std::string> rescues;
  for (auto& [number, rescue] : found) rescues.push_back(std::move(rescue));
  return rescues;
}

#include "platform/files/NameSeries.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>  // renameat2
#include <cstdlib>
#include <fstream>
#include <set>

#include "platform/files/FileError.h"

namespace platform::files {
namespace {

constexpr size_t kMaxNameLength = 255;  // NAME_MAX of the usual file systems
constexpr int kMaxSeriesNumber = 99999;  // five digits
constexpr std::string_view kRandomPrefix = ".scrivora-";
constexpr size_t kRandomLength = 6;
constexpr std::string_view kEarlierNewPrefix = ".";
constexpr std::string_view kEarlierNewSuffix = ".scrivora-nouveau";
constexpr int kEarlierNewNames = 1000;  // how far earlier versions went

// The `number`-th name of the series `prefix` + `stem` + `suffix` in `folder`.
std::string SeriesName(const std::string& folder, std::string_view prefix, std::string stem,
                       std::string_view suffix, int number) {
  std::string end(suffix);
  if (number > 1) end += "-" + std::to_string(number);
  const size_t room = kMaxNameLength - prefix.size() - end.size();
  if (stem.size() > room) {
    std::uint32_t digest = 2166136261u;  // FNV-1a
    for (const char c : stem) digest = (digest ^ static_cast<unsigned char>(c)) * 16777619u;
    char mark[10];
    std::snprintf(mark, sizeof mark, "~%08x", static_cast<unsigned>(digest));
    size_t keep = room - (sizeof mark - 1);
    while (keep > 0 && (static_cast<unsigned char>(stem[keep]) & 0xC0) == 0x80) --keep;
    stem = stem.substr(0, keep) + mark;
  }
  return folder + std::string(prefix) + stem + end;
}

// The number of `name` in the series of SeriesName, or 0.
int SeriesNumber(std::string_view prefix, const std::string& stem, std::string_view suffix,
                 const std::string& name) {
  if (name == SeriesName("", prefix, stem, suffix, 1)) return 1;
  const auto dash = name.rfind('-');
  if (dash == std::string::npos || dash + 1 == name.size() || dash + 6 < name.size()) return 0;
  int number = 0;
  for (size_t i = dash + 1; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    number = number * 10 + (name[i] - '0');
  }
  return number > 1 && name == SeriesName("", prefix, stem, suffix, number) ? number : 0;
}

bool IsRandomName(const std::string& name) {
  if (name.size() != kRandomPrefix.size() + kRandomLength || name.compare(0, kRandomPrefix.size(), kRandomPrefix) != 0)
    return false;
  for (size_t i = kRandomPrefix.size(); i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

// A fresh random name ".scrivora-XXXXXX" in `folder`.
std::string RandomName(const std::string& folder) {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char bytes[kRandomLength];
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(std::rand());
  std::string name = folder + std::string(kRandomPrefix);
  for (const unsigned char b : bytes) name += kAlphabet[b % (sizeof kAlphabet - 1)];
  return name;
}

// Removes `name` when it is a dead write's leftover of this user's.
void RemoveOwnDeadLeftover(const std::string& name) {
  const TFileDescriptor file = OpenToTest(name);
  if (!file.Valid()) return;
  struct stat locked {};
  if (::fstat(file.Get(), &locked) != 0 || !S_ISREG(locked.st_mode) || locked.st_uid != ::geteuid()) return;
  if (HeldByALiveWrite(file.Get())) return;
  struct stat named {};
  // Still the file tested: otherwise a new write took the name meanwhile.
  if (::lstat(name.c_str(), &named) != 0 || !IsSameFile(named, locked)) return;
  ::unlink(name.c_str());
}

// The umask of this process, read without changing it.
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "Umask:") {
      std::string value;
      status >> value;
      return static_cast<mode_t>(std::strtoul(value.c_str(), nullptr, 8));
    }
    status.ignore(1 << 16, '\n');
  }
  return 022;
}

// Takes the write lock of the protocol on `fd`; a file system without locks
// cannot tell a live write, and the write goes on without.
void WriteLock(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ::fcntl(fd, F_OFD_SETLK, &lock);
}

}  // namespace

int CopyNumber(const std::string& stem, const std::string& name) {
  return NumberInSeries(stem, kOldContentCopySuffix, name);
}

std::string NameInSeries(const std::string& folder, const std::string& stem, std::string_view suffix, int number) {
  return SeriesName(folder, "", stem, suffix, number);
}

int NumberInSeries(const std::string& stem, std::string_view suffix, const std::string& name) {
  return SeriesNumber("", stem, suffix, name);
}

TFileDescriptor OpenToTest(const std::string& name) {
  // Only a regular file is opened: opening a FIFO releases a writer waiting on
  // it, opening a device may start it.
  struct stat named {};
  if (::lstat(name.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) return TFileDescriptor();
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  TFileDescriptor file(::open(name.c_str(), O_RDONLY | kFlags));
  if (!file.Valid() && errno == EACCES) file = TFileDescriptor(::open(name.c_str(), O_WRONLY | kFlags));
  // Another file under the name since it was examined: not the one to test.
  struct stat opened {};
  if (file.Valid() && (::fstat(file.Get(), &opened) != 0 || !IsSameFile(opened, named))) return TFileDescriptor();
  return file;
}

bool HeldByALiveWrite(int fd) {
  struct flock lock {};
  lock.l_type = F_RDLCK;  // conflicts with a write lock alone
  lock.l_whence = SEEK_SET;
  if (::fcntl(fd, F_OFD_GETLK, &lock) != 0) return false;
  return lock.l_type == F_WRLCK;
}

void ClearDeadLeftovers(const std::string& folder, const std::string& file) {
  const std::string stem = BaseName(file);
  for (const std::string& name : FolderEntries(folder)) {
    const int earlier = stem.empty() ? 0 : SeriesNumber(kEarlierNewPrefix, stem, kEarlierNewSuffix, name);
    if (IsRandomName(name) || (earlier > 0 && earlier <= kEarlierNewNames)) RemoveOwnDeadLeftover(folder + name);
  }
}

TScratchFile::TScratchFile(const std::string& folder, mode_t mode) : folder_(folder) {
  const std::string dir = folder.empty() ? std::string(".") : folder;
  fd_ = TFileDescriptor(::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
  if (fd_.Valid()) {
    WriteLock(fd_.Get());
    return;
  }
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) throw EFileError(TFileStage::kCreate, errno);
  // No unnamed files here (vfat, NFS): a random name from the start.
  for (int attempt = 0; attempt < 100 && !fd_.Valid(); ++attempt) {
    const std::string name = RandomName(folder);
    fd_ = TFileDescriptor(::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd_.Valid()) named_ = name;
    else if (errno != EEXIST) throw EFileError(TFileStage::kCreate, errno);
  }
  if (!fd_.Valid()) throw EFileError(TFileStage::kCreate, EEXIST);
  WriteLock(fd_.Get());
  if (::fchmod(fd_.Get(), mode & ~CurrentUmask()) != 0) {
    const int error = errno;
    ::unlink(named_.c_str());  // no destructor runs for an object never made
    throw EFileError(TFileStage::kCreate, error);
  }
}

TScratchFile::~TScratchFile() {
  if (!named_.empty()) ::unlink(named_.c_str());
}

bool TScratchFile::LinkAs(const std::string& name) {
  if (!named_.empty()) {
    if (::renameat2(AT_FDCWD, named_.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) != 0) {
      if (errno == EEXIST) return false;
      if (errno != EINVAL && errno != ENOSYS) throw EFileError(TFileStage::kWrite, errno);
      // A file system without that flag (NFS): a hard link fails on a taken name too.
      if (::link(named_.c_str(), name.c_str()) != 0) {
        if (errno == EEXIST) return false;
        throw EFileError(TFileStage::kWrite, errno);
      }
      ::unlink(named_.c_str());
    }
    named_ = name;
    return true;
  }
  // Linking by descriptor needs a privilege; through /proc it needs none.
  const std::string self = "/proc/self/fd/" + std::to_string(fd_.Get());
  if (::linkat(fd_.Get(), "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0 ||
      ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
    named_ = name;
    return true;
  }
  if (errno == EEXIST) return false;
  throw EFileError(errno == EACCES || errno == EPERM ? TFileStage::kCreate : TFileStage::kWrite, errno);
}

void TScratchFile::Replace(const std::string& target) {
  if (named_.empty()) {
    int attempt = 0;
    while (!LinkAs(RandomName(folder_)))
      if (++attempt == 100) throw EFileError(TFileStage::kWrite, EEXIST);
  }
  if (::rename(named_.c_str(), target.c_str()) != 0) {
    const int error = errno;
    throw EFileError(error == EACCES || error == EPERM ? TFileStage::kCreate : TFileStage::kWrite, error);
  }
  named_.clear();
}

void TScratchFile::CreateAs(const std::string& target) {
  if (!LinkAs(target)) throw EFileError(TFileStage::kCreate, EEXIST);
  named_.clear();  // the file's from now on
}

std::string TScratchFile::PublishAsCopy(const std::string& stem) {
  return PublishInSeries(stem, kOldContentCopySuffix);
}

std::string TScratchFile::PublishInSeries(const std::string& stem, std::string_view suffix) {
  std::set<int> taken;
  for (const std::string& name : FolderEntries(folder_))
    if (const int number = NumberInSeries(stem, suffix, name)) taken.insert(number);
  for (int number = 1; number <= kMaxSeriesNumber; ++number) {
    if (taken.count(number)) continue;
    const std::string name = NameInSeries(folder_, stem, suffix, number);
    if (LinkAs(name)) {
      const std::string published = named_;
      named_.clear();  // the copy is the user's from now on
      return published;
    }
  }
  throw EFileError(TFileStage::kWrite, EEXIST);
}

}  // namespace platform::files

#include "textfile/FileAccess.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>  // renameat2
#include <cstdlib>
#include <vector>

#include "platform/core/Error.h"
#include "textfile/TextConvert.h"

// Signals: only regular files are ever written, so SIGPIPE cannot arise; a file
// size limit (RLIMIT_FSIZE) raises SIGXFSZ, which the program ignores from its
// start, so write() reports EFBIG, handled below like a full disk.

namespace {

using platform::EError;
using platform::IsOutOfSpace;

constexpr int kMaxSymlinkHops = 40;  // the kernel's own limit before ELOOP

// Owns a file descriptor and closes it on every path out of its scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  // Closes now; returns 0, or errno when the close reports a late write error.
  int Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// Removes the file it names when its scope ends, unless Keep() was called.
class RemoveUnlessKept {
 public:
  explicit RemoveUnlessKept(std::string path) : path_(std::move(path)) {}
  ~RemoveUnlessKept() {
    if (!kept_) ::unlink(path_.c_str());
  }
  RemoveUnlessKept(const RemoveUnlessKept&) = delete;
  RemoveUnlessKept& operator=(const RemoveUnlessKept&) = delete;

  const std::string& Path() const { return path_; }
  void Keep() { kept_ = true; }

 private:
  std::string path_;
  bool kept_ = false;
};

[[noreturn]] void FailOpen(const std::string& path) {
  throw EError("Ne peut ouvrir le fichier " + path);
}

[[noreturn]] void FailCreate(const std::string& path) {
  throw EError("Ne peut créer le fichier " + path);
}

[[noreturn]] void FailWrite(const std::string& path, int error) {
  throw EError(platform::CannotWriteMessage(path, error));
}

// The folder part of `path` with its final '/', or "" for a bare name.
std::string FolderPart(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The folder of `path` in a form open() and access() take.
std::string FolderOf(const std::string& path) {
  const std::string folder = FolderPart(path);
  return folder.empty() ? std::string(".") : folder;
}

// Returns 0 once every byte is written at the file's current offset, else errno.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

// Returns 0 once every byte is written from offset 0, else errno.
int WriteAllFromStart(int fd, std::string_view bytes) {
  off_t offset = 0;
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    bytes.remove_prefix(static_cast<size_t>(n));
    offset += n;
  }
  return 0;
}

// Makes a rename or creation in `folder` durable; best effort, as the data
// itself is already on disk.
void SyncFolder(const std::string& folder) {
  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Valid()) ::fsync(dir.Get());
}

FileIdentity IdentityFrom(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
          static_cast<std::int64_t>(status.st_size),
          static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

// The identity of the open file `fd` once everything is written, or errno.
int IdentityOfOpen(int fd, FileIdentity& identity) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return errno;
  identity = IdentityFrom(status);
  return 0;
}

// The file a save finally writes: `path` with every symlink followed, so that a
// link stays a link and its target receives the text.
struct Target {
  std::string path;
  bool exists = false;
  struct stat status {};
};

// The kernel's rule for links in shared folders (fs.protected_symlinks), kept
// whatever the system sets, as a save follows links itself: in a sticky folder
// that anyone may write to, a link is followed only when it is ours or the
// folder owner's. Another user may have planted it there to lead a save of ours
// onto one of our own files.
bool MayFollow(const std::string& link, const struct stat& linkStatus) {
  struct stat folder {};
  if (::stat(FolderOf(link).c_str(), &folder) != 0) return false;
  const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
  return !shared || linkStatus.st_uid == ::geteuid() || linkStatus.st_uid == folder.st_uid;
}

// Throws "Ne peut créer le fichier %s" for a link that may not be followed.
Target ResolveTarget(const std::string& path) {
  std::string current = path;
  for (int hops = 0;; ++hops) {
    struct stat status {};
    if (::lstat(current.c_str(), &status) != 0) {
      if (errno == ENOENT) return {current, false, {}};
      FailCreate(path);
    }
    if (!S_ISLNK(status.st_mode)) return {current, true, status};
    if (hops == kMaxSymlinkHops || !MayFollow(current, status)) FailCreate(path);

    std::vector<char> link(static_cast<size_t>(status.st_size > 0 ? status.st_size : 255) + 1);
    ssize_t n;
    while ((n = ::readlink(current.c_str(), link.data(), link.size())) >= 0 &&
           static_cast<size_t>(n) == link.size())
      link.resize(link.size() * 2);
    if (n <= 0) FailCreate(path);
    const std::string linkText(link.data(), static_cast<size_t>(n));
    current = linkText.front() == '/' ? linkText : FolderPart(current) + linkText;
  }
}

// A file whose permission bits grant no write access is read-only also for a
// process that could override them (root), as a read-only attribute is meant.
bool IsWritable(const Target& target) {
  return (target.status.st_mode & 0222) != 0 &&
         ::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) == 0;
}

bool FolderIsWritable(const std::string& file) {
  return ::faccessat(AT_FDCWD, FolderOf(file).c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// A file that does not exist yet: created exclusively and removed again when
// the save does not complete.
FileIdentity CreateNewFile(const std::string& path, const Target& target, std::string_view bytes) {
  FileDescriptor file(
      ::open(target.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (!file.Valid()) FailCreate(path);
  RemoveUnlessKept created(target.path);
  int error = WriteAll(file.Get(), bytes);
  if (!error && ::fsync(file.Get()) != 0) error = errno;
  FileIdentity written;
  if (!error) error = IdentityOfOpen(file.Get(), written);
  if (!error) error = file.Close();
  if (error) FailWrite(path, error);
  created.Keep();
  SyncFolder(FolderOf(target.path));
  return written;
}

constexpr size_t kMaxNameLength = 255;  // NAME_MAX of the usual file systems
// How many names of one series beside a file a save tries before it gives up:
// each name taken is a copy kept for the user or a file another user holds.
constexpr int kMaxNamesInSeries = 1000;

// The `number`-th name of the series `prefix` + `file`'s name + `suffix` in its
// folder: the first as it is, the next ones ending in "-2", "-3"... A name too
// long for that is cut, never inside a UTF-8 character, and marked with a
// digest of the whole name, so that two files alike but for their ends do not
// share a series: a copy is told of for its own file alone.
std::string NameInSeries(const std::string& file, std::string_view prefix, std::string_view suffix,
                         int number) {
  std::string end(suffix);
  if (number > 1) end += "-" + std::to_string(number);
  std::string name = file.substr(file.rfind('/') + 1);
  const size_t room = kMaxNameLength - prefix.size() - end.size();
  if (name.size() > room) {
    std::uint32_t digest = 2166136261u;  // FNV-1a
    for (const char c : name) digest = (digest ^ static_cast<unsigned char>(c)) * 16777619u;
    char mark[10];
    std::snprintf(mark, sizeof mark, "~%08x", static_cast<unsigned>(digest));
    size_t keep = room - (sizeof mark - 1);
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    name = name.substr(0, keep) + mark;
  }
  return FolderPart(file) + std::string(prefix) + name + end;
}

// The number of `name` (a bare name, no folder) in the series of NameInSeries,
// or 0 when it is not one of its names.
int NumberInSeries(const std::string& file, std::string_view prefix, std::string_view suffix,
                   const std::string& name) {
  const std::string folder = FolderPart(file);
  if (folder + name == NameInSeries(file, prefix, suffix, 1)) return 1;
  const auto dash = name.rfind('-');
  if (dash == std::string::npos || dash + 1 == name.size() || dash + 6 < name.size()) return 0;
  int number = 0;
  for (size_t i = dash + 1; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    number = number * 10 + (name[i] - '0');
  }
  return number > 1 && folder + name == NameInSeries(file, prefix, suffix, number) ? number : 0;
}

// Opens `name` without following a link or waiting on a FIFO, for reading, or
// for writing only when reading is refused (flock takes either).
int OpenToLock(const std::string& name) {
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  const int fd = ::open(name.c_str(), O_RDONLY | kFlags);
  if (fd >= 0 || errno != EACCES) return fd;
  return ::open(name.c_str(), O_WRONLY | kFlags);
}

// True when the open file `fd` is locked by a live process: every file this
// unit names beside a document is locked (flock) by the save writing it from
// before it has that name until the name is gone. Never waits. A file system
// without locks cannot tell; `withoutLocks` is then the answer.
bool HeldByALiveSave(int fd, bool withoutLocks) {
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return false;
  if (errno == ENOLCK || errno == EOPNOTSUPP || errno == EBADF || errno == EINVAL) return withoutLocks;
  return true;
}

// Removes `name` when it is what a save of ours left when it died: a regular
// file of our own that no live save holds. Never waits on a lock, and never
// touches a file another user owns or holds: the caller takes another name.
// True when the name is free now.
bool RemoveOwnDeadLeftover(const std::string& name) {
  FileDescriptor file(OpenToLock(name));
  if (!file.Valid()) return errno == ENOENT;
  struct stat locked {};
  if (::fstat(file.Get(), &locked) != 0 || !S_ISREG(locked.st_mode) || locked.st_uid != ::geteuid())
    return false;
  // Without locks a live save of ours cannot be told from a dead one: the name
  // is ours, and a leftover must not take it for good.
  if (HeldByALiveSave(file.Get(), false)) return false;
  struct stat named {};
  if (::lstat(name.c_str(), &named) != 0) return errno == ENOENT;
  // Still the file locked: its writer is gone. Otherwise a new save took the name.
  if (named.st_dev != locked.st_dev || named.st_ino != locked.st_ino) return false;
  return ::unlink(name.c_str()) == 0 || errno == ENOENT;
}

// What a save does with a name of a series that is already taken.
enum class TTakenName {
  kClearOwnDeadLeftover,  // removes a dead leftover of ours and reuses the name
  kLeaveAlone,            // never touches it: a copy of an old content, kept for the user
};

// A file being written in a folder, unnamed until it is complete where the file
// system can (O_TMPFILE), so that a process killed while writing it leaves
// nothing behind; elsewhere a uniquely named file, removed on every failure.
// It is locked from the start (see HeldByALiveSave) and closed with its scope.
class ScratchFile {
 public:
  ScratchFile() = default;
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  ~ScratchFile() {
    if (!named_.empty()) ::unlink(named_.c_str());
    if (fd_ >= 0) ::close(fd_);
  }

  // Creates it in `folder` (ending in '/', or "" for the current one). Returns
  // 0 or errno; EACCES or EPERM mean the folder refuses a new file.
  int Create(const std::string& folder) {
    const std::string dir = folder.empty() ? std::string(".") : folder;
    fd_ = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ < 0) {
      if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
      std::string pattern = folder + ".scrivora-XXXXXX";
      fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
      if (fd_ < 0) return errno;
      named_ = pattern;
    }
    // Never waits: a named file may already be open elsewhere, and whoever
    // holds it then must not stop this save.
    ::flock(fd_, LOCK_EX | LOCK_NB);
    return 0;
  }

  int Fd() const { return fd_; }

  // Gives the complete file the first free name of the series `prefix` + the
  // name of `file` + `suffix` beside `file`, never replacing a file, and stores
  // that name in `name`. Returns 0 or errno.
  int Publish(const std::string& file, std::string_view prefix, std::string_view suffix,
              TTakenName taken, std::string& name) {
    for (int number = 1; number <= kMaxNamesInSeries; ++number) {
      name = NameInSeries(file, prefix, suffix, number);
      int error = LinkAs(name);
      if (error == EEXIST && taken == TTakenName::kClearOwnDeadLeftover && RemoveOwnDeadLeftover(name))
        error = LinkAs(name);
      if (error != EEXIST) return error;
    }
    return EEXIST;
  }

  // Renames the complete file over `target`, through a name of the series
  // `prefix` + target's name + `suffix` when it has no name yet. Returns 0 or
  // errno; on failure nothing is left under that name.
  int ReplaceFile(const std::string& target, std::string_view prefix, std::string_view suffix) {
    if (!named_.empty()) {
      if (::rename(named_.c_str(), target.c_str()) != 0) return errno;
      named_.clear();
      return 0;
    }
    std::string linkName;
    if (const int error = Publish(target, prefix, suffix, TTakenName::kClearOwnDeadLeftover, linkName))
      return error;
    if (::rename(linkName.c_str(), target.c_str()) != 0) {
      const int error = errno;
      ::unlink(linkName.c_str());
      return error;
    }
    return 0;
  }

  // Closes now; returns 0 or the late write error the close reports.
  int Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? 0 : errno;
  }

 private:
  // Links the file under `name` unless something has that name. Returns 0 or
  // errno (EEXIST: the name is taken).
  int LinkAs(const std::string& name) {
    if (!named_.empty()) {
      if (::renameat2(AT_FDCWD, named_.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS) return errno;
        // A file system without that flag (NFS): a hard link fails on a taken name too.
        if (::link(named_.c_str(), name.c_str()) != 0) return errno;
        ::unlink(named_.c_str());
      }
      named_.clear();
      return 0;
    }
    // Linking by descriptor needs a privilege; through /proc it needs none.
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    if (::linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0 ||
        ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
      return 0;
    return errno;
  }

  int fd_ = -1;
  std::string named_;  // the mkstemp fallback's name until it is renamed
};

// Gives the new file the old one's owner and group; false when that is not
// allowed, so that a replacement would change who owns the file.
bool TakeOwnerOf(int fd, const struct stat& old) {
  struct stat created {};
  if (::fstat(fd, &created) == 0 && created.st_uid == old.st_uid && created.st_gid == old.st_gid)
    return true;
  return ::fchown(fd, old.st_uid, old.st_gid) == 0;
}

// Replaces the file by a complete new copy: written to an unnamed temporary
// file beside it, flushed, then renamed over it, so a failure or a kill at any
// step leaves the old file as it was. Returns false, having touched nothing,
// when the folder refuses the temporary file or the rename (a sticky folder,
// say), or when the new file could not keep the old one's owner: write in
// place then. Extended attributes and ACLs of the old file are not carried over.
bool ReplaceThroughTemporary(const std::string& path, const Target& target,
                             std::string_view bytes, FileIdentity& written) {
  ScratchFile file;
  int error = file.Create(FolderPart(target.path));
  if (error == EACCES || error == EPERM) return false;
  if (error) FailWrite(path, error);
  // Owner first: changing it may clear set-id bits that fchmod then restores.
  if (!TakeOwnerOf(file.Fd(), target.status)) return false;
  error = ::fchmod(file.Fd(), target.status.st_mode & 07777) != 0 ? errno : 0;
  if (!error) error = WriteAll(file.Fd(), bytes);
  if (!error && ::fsync(file.Fd()) != 0) error = errno;
  if (!error) error = IdentityOfOpen(file.Fd(), written);
  // Closed only after the rename: the lock keeps the link name ours till then.
  if (!error) {
    error = file.ReplaceFile(target.path, kNewContentPrefix, kNewContentSuffix);
    if (error == EACCES || error == EPERM) return false;
  }
  if (error) FailWrite(path, error);
  SyncFolder(FolderOf(target.path));
  file.Close();  // the data is synced and in place: a late close error changes nothing
  return true;
}

// Reserves the first `length` bytes of the open file `fd`, whose length is
// `oldLength`. Returns 0, or the space error (ENOSPC, EDQUOT, EFBIG) that stops
// the save. Any other error (EOPNOTSUPP, EINVAL, EBADF...) means the file system
// cannot reserve, and the text is written without. Either way a failed
// reservation leaves the file as it was: glibc's emulation, used where the file
// system has no fallocate (NFSv3, many FUSE ones), appends zero bytes block by
// block and may stop halfway, so the file is cut back to `oldLength`.
int ReserveSpace(int fd, off_t oldLength, off_t length) {
  int reserved = EINTR;
  while (reserved == EINTR) reserved = ::posix_fallocate(fd, 0, length);
  if (reserved == 0) return 0;
  // Only the added tail can differ: the emulation writes its zero bytes past
  // the end or over zero bytes, never over the old content.
  while (::ftruncate(fd, oldLength) != 0 && errno == EINTR) {
  }
  return IsOutOfSpace(reserved) ? reserved : 0;
}

// Opens the existing file for an in-place write: read and write, as glibc's
// reservation emulation reads each block first and the old content is copied;
// write only when reading is refused (a write-only file), where neither can be.
int OpenForInPlaceWrite(const std::string& path, bool& readable) {
  constexpr int kFlags = O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC;
  readable = true;
  const int fd = ::open(path.c_str(), O_RDWR | kFlags);
  if (fd >= 0 || errno != EACCES) return fd;
  readable = false;
  return ::open(path.c_str(), O_WRONLY | kFlags);
}

// Copies the first `length` bytes of `from` to `to`. Returns 0 or errno.
int CopyContent(int from, int to, off_t length) {
  char buffer[64 * 1024];
  for (off_t offset = 0; offset < length;) {
    const ssize_t n = ::pread(from, buffer, sizeof buffer, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    if (const int error = WriteAll(to, std::string_view(buffer, static_cast<size_t>(n)))) return error;
    offset += n;
  }
  return 0;
}

// The whole previous content of a file being rewritten in place, on disk under
// a recognisable name beside it before the first byte is overwritten, and
// removed once the new content is synced: after a kill at any point the file or
// this copy is whole. Named only once complete, so a copy by that name is whole.
// A copy already there (a save killed before, whose copy the user may have been
// told of) is never replaced: this one takes the next free name of the series.
class OldContentCopy {
 public:
  // Makes the copy of the open file `fd` (`length` bytes, examined as
  // `status`). Returns 0, errno, or -1 when the folder refuses a new file.
  int Make(const std::string& file, int fd, off_t length, const struct stat& status) {
    if (!FolderIsWritable(file)) return -1;
    int error = scratch_.Create(FolderPart(file));
    if (error == EACCES || error == EPERM) return -1;
    // The copy's readers are the file's readers: it takes the file's owner and
    // group where it may, and a group it could not change gets no rights, for
    // its members may not be the file's.
    if (!error) error = TakeReadersOf(status);
    if (!error) error = CopyContent(fd, scratch_.Fd(), length);
    if (!error && ::fsync(scratch_.Fd()) != 0) error = errno;
    std::string name;
    if (!error) error = scratch_.Publish(file, "", kOldContentCopySuffix, TTakenName::kLeaveAlone, name);
    if (error) return error;
    name_ = name;
    SyncFolder(FolderOf(file));
    return 0;
  }

  // The file's new content is on disk: the copy goes.
  void Remove() {
    if (!name_.empty()) ::unlink(name_.c_str());
    name_.clear();
  }
  // The file may be mixed now: the copy stays for the user.
  void Keep() { name_.clear(); }

  ~OldContentCopy() { Remove(); }

 private:
  // Owner, group and permission bits of the copy from the file's `status`
  // (owner first: changing it may clear bits that fchmod then sets). Returns 0
  // or errno.
  int TakeReadersOf(const struct stat& status) {
    const int fd = scratch_.Fd();
    mode_t bits = status.st_mode & 0777;
    struct stat made {};
    if (::fstat(fd, &made) != 0) return errno;
    if (made.st_uid != status.st_uid || made.st_gid != status.st_gid) {
      if (::fchown(fd, status.st_uid, status.st_gid) != 0 &&
          ::fchown(fd, static_cast<uid_t>(-1), status.st_gid) != 0)
        bits &= ~static_cast<mode_t>(0070);
    }
    return ::fchmod(fd, bits) == 0 ? 0 : errno;
  }

  ScratchFile scratch_;  // declared first: its lock is released last
  std::string name_;
};

// Rewrites the file's own content, for when its identity must stay (hard links,
// an owner a new file could not keep) or its folder refuses a new file. Where
// the file system can, the whole length is reserved first, so a full disk, a
// quota or a size limit fails before a byte of the old content is overwritten;
// where the folder takes a new file, the old content is first copied beside.
FileIdentity WriteInPlace(const std::string& path, const Target& target, std::string_view bytes) {
  bool readable = false;
  FileDescriptor file(OpenForInPlaceWrite(target.path, readable));
  if (!file.Valid()) FailCreate(path);
  struct stat opened {};
  if (::fstat(file.Get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
      opened.st_dev != target.status.st_dev || opened.st_ino != target.status.st_ino)
    FailCreate(path);  // replaced by something else since it was examined

  OldContentCopy copy;
  if (readable && opened.st_size > 0) {
    const int error = copy.Make(target.path, file.Get(), opened.st_size, opened);
    if (error > 0) FailWrite(path, error);
  }
  if (!bytes.empty()) {
    const int noSpace = ReserveSpace(file.Get(), opened.st_size, static_cast<off_t>(bytes.size()));
    if (noSpace) FailWrite(path, noSpace);
  }
  int error = WriteAllFromStart(file.Get(), bytes);
  if (!error && ::ftruncate(file.Get(), static_cast<off_t>(bytes.size())) != 0) error = errno;
  if (!error && ::fsync(file.Get()) != 0) error = errno;
  FileIdentity written;
  if (!error) error = IdentityOfOpen(file.Get(), written);
  if (!error) error = file.Close();
  if (error) {
    copy.Keep();
    FailWrite(path, error);
  }
  copy.Remove();
  return written;
}

}  // namespace

FileLookup LookUpFile(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) return {FileLookup::kFound, IdentityFrom(status)};
  return {errno == ENOENT ? FileLookup::kMissing : FileLookup::kCannotTell, {}};
}

std::string ReadTextFileBytes(const std::string& path, FileIdentity* identity) {
  // O_NONBLOCK: opening a FIFO or a device must not wait; fstat then refuses it.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!file.Valid()) FailOpen(path);
  struct stat status {};
  if (::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) FailOpen(path);
  if (status.st_size > kMaxLoadSize) throw EError("Le texte est supérieur à 32 K");
  if (identity) *identity = IdentityFrom(status);

  std::string bytes(static_cast<size_t>(status.st_size), '\0');
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(file.Get(), bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      FailOpen(path);
    }
    if (n == 0) break;  // the file shrank since fstat: load what it holds
    done += static_cast<size_t>(n);
  }
  bytes.resize(done);
  return bytes;
}

std::vector<std::string> LeftoverCopiesOf(const std::string& path) {
  std::string file;
  try {
    file = ResolveTarget(path).path;
  } catch (const EError&) {
    return {};  // a link not to follow leads to no copy
  }
  std::vector<std::pair<int, std::string>> found;
  DIR* folder = ::opendir(FolderOf(file).c_str());
  if (!folder) return {};
  while (const dirent* entry = ::readdir(folder)) {
    const int number = NumberInSeries(file, "", kOldContentCopySuffix, entry->d_name);
    if (number == 0) continue;
    const std::string copy = FolderPart(file) + entry->d_name;
    FileDescriptor held(OpenToLock(copy));
    struct stat status {};
    if (held.Valid() ? ::fstat(held.Get(), &status) != 0 : ::lstat(copy.c_str(), &status) != 0) continue;
    if (!S_ISREG(status.st_mode)) continue;
    // Locked: a save in progress elsewhere, which removes its copy at its end.
    // One that cannot be opened is another user's, and told of all the same.
    if (held.Valid() && HeldByALiveSave(held.Get(), false)) continue;
    found.emplace_back(number, copy);
  }
  ::closedir(folder);
  std::sort(found.begin(), found.end());
  std::vector<std::string> copies;
  for (auto& [number, copy] : found) copies.push_back(std::move(copy));
  return copies;
}

bool MayRemoveLeftoverCopy(const std::string& copy) {
  const std::string folder = FolderOf(copy);
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return false;
  struct stat folderStatus {};
  struct stat copyStatus {};
  if (::stat(folder.c_str(), &folderStatus) != 0) return false;
  if (::lstat(copy.c_str(), &copyStatus) != 0) return errno == ENOENT;  // gone: nothing to refuse
  if (!(folderStatus.st_mode & S_ISVTX)) return true;
  const uid_t me = ::geteuid();
  return me == 0 || copyStatus.st_uid == me || folderStatus.st_uid == me;
}

void RemoveLeftoverCopy(const std::string& copy) {
  if (::unlink(copy.c_str()) != 0 && errno != ENOENT) throw EError("Ne peut supprimer le fichier " + copy);
}

FileIdentity WriteTextFileBytes(const std::string& path, std::string_view bytes) {
  const Target target = ResolveTarget(path);
  if (!target.exists) return CreateNewFile(path, target, bytes);
  if (!S_ISREG(target.status.st_mode) || !IsWritable(target)) FailCreate(path);
  // More than one link: a new file would split the links, so keep the inode.
  FileIdentity written;
  if (target.status.st_nlink > 1 || !FolderIsWritable(target.path) ||
      !ReplaceThroughTemporary(path, target, bytes, written))
    written = WriteInPlace(path, target, bytes);
  return written;
}

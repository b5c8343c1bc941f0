#include "textfile/FileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/Error.h"
#include "textfile/TextConvert.h"

// Signals: only regular files are ever written, so SIGPIPE cannot arise; a file
// size limit (RLIMIT_FSIZE) raises SIGXFSZ, whose disposition the program leaves
// as the system set it. Where it is ignored, write() reports EFBIG, which is
// handled below like a full disk; nothing here installs a signal handler.

namespace {

using platform::EError;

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

bool IsOutOfSpace(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

[[noreturn]] void FailWrite(const std::string& path, int error) {
  if (IsOutOfSpace(error))
    throw EError("Ne peut écrire le fichier " + path + " : espace disque insuffisant");
  throw EError("Ne peut écrire le fichier " + path);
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

// The file a save finally writes: `path` with every symlink followed, so that a
// link stays a link and its target receives the text.
struct Target {
  std::string path;
  bool exists = false;
  struct stat status {};
};

Target ResolveTarget(const std::string& path) {
  std::string current = path;
  for (int hops = 0;; ++hops) {
    struct stat status {};
    if (::lstat(current.c_str(), &status) != 0) {
      if (errno == ENOENT) return {current, false, {}};
      FailCreate(path);
    }
    if (!S_ISLNK(status.st_mode)) return {current, true, status};
    if (hops == kMaxSymlinkHops) FailCreate(path);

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
void CreateNewFile(const std::string& path, const Target& target, std::string_view bytes) {
  FileDescriptor file(
      ::open(target.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (!file.Valid()) FailCreate(path);
  RemoveUnlessKept created(target.path);
  int error = WriteAll(file.Get(), bytes);
  if (!error && ::fsync(file.Get()) != 0) error = errno;
  if (!error) error = file.Close();
  if (error) FailWrite(path, error);
  created.Keep();
  SyncFolder(FolderOf(target.path));
}

// Replaces the file by a complete new copy: written to a temporary file beside
// it, flushed, then renamed over it, so a failure at any step leaves the old
// file as it was. Returns false, having touched nothing, when the folder refuses
// the temporary file or the rename (a sticky folder, say): write in place then.
// Extended attributes and ACLs of the old file are not carried over.
bool ReplaceThroughTemporary(const std::string& path, const Target& target,
                             std::string_view bytes) {
  std::string pattern = FolderPart(target.path) + ".scrivora-XXXXXX";
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    if (errno == EACCES || errno == EPERM) return false;
    FailWrite(path, errno);
  }
  FileDescriptor file(fd);
  RemoveUnlessKept temporary(pattern);

  // Owner first: changing it may clear set-id bits that fchmod then restores.
  // Not being allowed to give the file away is no failure; it keeps ours.
  if (::fchown(fd, target.status.st_uid, target.status.st_gid) != 0 &&
      ::fchown(fd, static_cast<uid_t>(-1), target.status.st_gid) != 0) {
  }
  int error = ::fchmod(fd, target.status.st_mode & 07777) != 0 ? errno : 0;
  if (!error) error = WriteAll(fd, bytes);
  if (!error && ::fsync(fd) != 0) error = errno;
  if (!error) error = file.Close();
  if (!error && ::rename(temporary.Path().c_str(), target.path.c_str()) != 0) {
    error = errno;
    if (error == EACCES || error == EPERM) return false;
  }
  if (error) FailWrite(path, error);
  temporary.Keep();
  SyncFolder(FolderOf(target.path));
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
// reservation emulation reads each block first; write only when reading is
// refused (a write-only file), where that emulation then cannot reserve.
int OpenForInPlaceWrite(const std::string& path) {
  constexpr int kFlags = O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC;
  const int fd = ::open(path.c_str(), O_RDWR | kFlags);
  if (fd >= 0 || errno != EACCES) return fd;
  return ::open(path.c_str(), O_WRONLY | kFlags);
}

// Rewrites the file's own content, for when its identity must stay (hard links)
// or its folder refuses a new file. Where the file system can, the whole length
// is reserved first, so a full disk, a quota or a size limit fails before a
// byte of the old content is overwritten; only an I/O error after that, or a
// full disk where nothing could be reserved, could leave a mixture.
void WriteInPlace(const std::string& path, const Target& target, std::string_view bytes) {
  FileDescriptor file(OpenForInPlaceWrite(target.path));
  if (!file.Valid()) FailCreate(path);
  struct stat opened {};
  if (::fstat(file.Get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
      opened.st_dev != target.status.st_dev || opened.st_ino != target.status.st_ino)
    FailCreate(path);  // replaced by something else since it was examined

  if (!bytes.empty()) {
    const int noSpace = ReserveSpace(file.Get(), opened.st_size, static_cast<off_t>(bytes.size()));
    if (noSpace) FailWrite(path, noSpace);
  }
  int error = WriteAllFromStart(file.Get(), bytes);
  if (!error && ::ftruncate(file.Get(), static_cast<off_t>(bytes.size())) != 0) error = errno;
  if (!error && ::fsync(file.Get()) != 0) error = errno;
  if (!error) error = file.Close();
  if (error) FailWrite(path, error);
}

}  // namespace

std::string ReadTextFileBytes(const std::string& path) {
  // O_NONBLOCK: opening a FIFO or a device must not wait; fstat then refuses it.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!file.Valid()) FailOpen(path);
  struct stat status {};
  if (::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) FailOpen(path);
  if (status.st_size > kMaxLoadSize) throw EError("Le texte est supérieur à 32 K");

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

void WriteTextFileBytes(const std::string& path, std::string_view bytes) {
  const Target target = ResolveTarget(path);
  if (!target.exists) {
    CreateNewFile(path, target, bytes);
    return;
  }
  if (!S_ISREG(target.status.st_mode) || !IsWritable(target)) FailCreate(path);
  // More than one link: a new file would split the links, so keep the inode.
  if (target.status.st_nlink > 1 || !FolderIsWritable(target.path) ||
      !ReplaceThroughTemporary(path, target, bytes))
    WriteInPlace(path, target, bytes);
}

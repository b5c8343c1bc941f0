#include "platform/files/SaveStrategies.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "platform/core/Error.h"
#include "platform/files/FileError.h"
#include "platform/files/KeptCopies.h"
#include "platform/files/NameSeries.h"

// Signals: only regular files are ever written, so SIGPIPE cannot arise; a file
// size limit (RLIMIT_FSIZE) raises SIGXFSZ, which the program ignores from its
// start, so write() reports EFBIG, handled like a full disk.

namespace platform::files {
namespace {

[[noreturn]] void FailCreate(int error) { throw EFileError(TFileStage::kCreate, error); }

// Removes the file it names when its scope ends, unless Keep() was called.
class TRemoveUnlessKept {
 public:
  explicit TRemoveUnlessKept(std::string path) : path_(std::move(path)) {}
  ~TRemoveUnlessKept() {
    if (!kept_) ::unlink(path_.c_str());
  }
  TRemoveUnlessKept(const TRemoveUnlessKept&) = delete;
  TRemoveUnlessKept& operator=(const TRemoveUnlessKept&) = delete;
  void Keep() { kept_ = true; }

 private:
  std::string path_;
  bool kept_ = false;
};

// A file that does not exist yet: created exclusively and removed again when
// the write does not complete; a scratch file beside it is renamed there.
FileIdentity CreateNewFile(const TTarget& target, TNewContent& content) {
  const std::string folder = FolderPart(target.path);
  if (TScratchFile* scratch = content.ScratchIn(folder)) {
    SyncFile(scratch->Fd());
    const FileIdentity written = IdentityOfOpen(scratch->Fd());
    // Never over what took the name since it was found free (a FIFO, a device).
    scratch->CreateAs(target.path);
    SyncFolder(FolderOf(target.path));
    return written;
  }
  TFileDescriptor file(::open(target.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (!file.Valid()) FailCreate(errno);
  TRemoveUnlessKept created(target.path);
  content.WriteTo(file.Get());
  SyncFile(file.Get());
  const FileIdentity written = IdentityOfOpen(file.Get());
  file.Close();
  created.Keep();
  SyncFolder(FolderOf(target.path));
  return written;
}

// True when a complete new file may take the place of `target`: one name (a
// new file would split the links), a folder that takes new files, and an
// owner and group the new file can keep.
bool MayReplace(const TTarget& target) {
  return target.status.st_nlink == 1 && MayCreateIn(FolderOf(target.path)) && MayTakeOwnerOf(target.status);
}

// Replaces the file by a complete new one: written to a scratch file beside
// it, flushed, then renamed over it, so a failure or a kill at any step
// leaves the old file as it was. Throws EFileError(kCreate) that Refused()
// when the folder or the owner refuses it, having touched nothing: write in
// place then. Extended attributes and ACLs of the old file are not carried over.
FileIdentity ReplaceThroughScratch(const TTarget& target, TNewContent& content) {
  const std::string folder = FolderPart(target.path);
  std::optional<TScratchFile> own;
  TScratchFile* scratch = content.ScratchIn(folder);
  if (!scratch) scratch = &own.emplace(folder, 0600);
  // Owner first: changing it may clear set-id bits that fchmod then restores.
  TakeOwnerOf(scratch->Fd(), target.status);
  if (::fchmod(scratch->Fd(), target.status.st_mode & 07777) != 0) throw EFileError(TFileStage::kWrite, errno);
  if (own) content.WriteTo(own->Fd());
  SyncFile(scratch->Fd());
  const FileIdentity written = IdentityOfOpen(scratch->Fd());
  // The name may have been given to something else while the new file was
  // written and flushed: only the regular file examined is ever replaced.
  struct stat now {};
  if (::lstat(target.path.c_str(), &now) != 0 || !S_ISREG(now.st_mode) || !IsSameFile(now, target.status))
    FailCreate(EAGAIN);
  scratch->Replace(target.path);
  SyncFolder(FolderOf(target.path));
  return written;
}

// Reserves the first `length` bytes of the open file `fd`, whose length is
// `oldLength`; throws the space error (ENOSPC, EDQUOT, EFBIG) that stops the
// write. Any other error (EOPNOTSUPP, EINVAL, EBADF...) means the file system
// cannot reserve, and the text is written without. Either way a failed
// reservation leaves the file as it was: glibc's emulation, used where the file
// system has no fallocate (NFSv3, many FUSE ones), appends zero bytes block by
// block and may stop halfway, so the file is cut back to `oldLength`.
void ReserveSpace(int fd, off_t oldLength, off_t length) {
  int reserved = EINTR;
  while (reserved == EINTR) reserved = ::posix_fallocate(fd, 0, length);
  if (reserved == 0) return;
  // Only the added tail can differ: the emulation writes its zero bytes past
  // the end or over zero bytes, never over the old content.
  while (::ftruncate(fd, oldLength) != 0 && errno == EINTR) {
  }
  if (IsOutOfSpace(reserved)) throw EFileError(TFileStage::kWrite, reserved);
}

// Opens the existing file for an in-place write: read and write, as glibc's
// reservation emulation reads each block first and the old content is copied;
// write only when reading is refused (a write-only file), where neither can be.
TFileDescriptor OpenForInPlaceWrite(const std::string& path, bool& readable) {
  constexpr int kFlags = O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC;
  readable = true;
  const int fd = ::open(path.c_str(), O_RDWR | kFlags);
  if (fd >= 0 || errno != EACCES) return TFileDescriptor(fd);
  readable = false;
  return TFileDescriptor(::open(path.c_str(), O_WRONLY | kFlags));
}

// Rewrites the file's own content, for when its identity must stay or its
// folder refuses a new file. Where the file system can, the whole length is
// reserved first, so a full disk, a quota or a size limit fails before a byte
// of the old content is overwritten; the old content is first copied whole
// (KeptCopies.h). A file this process may write but not read is rewritten
// without a copy, none being possible.
FileIdentity WriteInPlace(const TTarget& target, TNewContent& content) {
  bool readable = false;
  TFileDescriptor file = OpenForInPlaceWrite(target.path, readable);
  if (!file.Valid()) FailCreate(errno);
  struct stat opened {};
  if (::fstat(file.Get(), &opened) != 0 || !S_ISREG(opened.st_mode) || !IsSameFile(opened, target.status))
    FailCreate(EAGAIN);  // replaced by something else since it was examined

  std::optional<TKeptCopy> copy;
  if (readable && opened.st_size > 0) copy.emplace(target.path, file.Get(), opened);
  const off_t length = content.Size();
  if (length > 0) ReserveSpace(file.Get(), opened.st_size, length);
  try {
    content.WriteTo(file.Get());
    Truncate(file.Get(), length);
    SyncFile(file.Get());
    const FileIdentity written = IdentityOfOpen(file.Get());
    file.Close();
    return written;
  } catch (const EFileError&) {
    if (copy) copy->Keep();
    throw;
  }
}

}  // namespace

void TBytesContent::WriteTo(int fd) const { WriteAllAt(fd, bytes_, 0); }

off_t TScratchContent::Size() const {
  struct stat status {};
  if (::fstat(scratch_.Fd(), &status) != 0) throw EFileError(TFileStage::kWrite, errno);
  return status.st_size;
}

void TScratchContent::WriteTo(int fd) const { CopyContent(scratch_.Fd(), fd, Size()); }

TScratchFile* TScratchContent::ScratchIn(const std::string& folder) {
  return scratch_.Folder() == folder ? &scratch_ : nullptr;
}

TTarget PrepareWrite(const std::string& path) {
  try {
    TTarget target = ResolveLinks(path);
    CheckWritable(target);
    if (!target.exists && !MayCreateIn(FolderOf(target.path))) FailCreate(errno);
    return target;
  } catch (const EFileError& failure) {
    throw failure.Named(path);
  }
}

FileIdentity WriteWholeFile(const std::string& path, TNewContent& content) {
  const TTarget target = PrepareWrite(path);
  try {
    if (!target.exists) return CreateNewFile(target, content);
    if (MayCreateIn(FolderOf(target.path))) ClearDeadLeftovers(FolderPart(target.path), target.path);
    if (MayReplace(target)) {
      try {
        return ReplaceThroughScratch(target, content);
      } catch (const EFileError& failure) {
        if (!failure.Refused()) throw;
      }
    }
    return WriteInPlace(target, content);
  } catch (const EFileError& failure) {
    throw failure.Named(path);
  }
}

}  // namespace platform::files

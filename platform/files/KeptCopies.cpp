#include "platform/files/KeptCopies.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/files/FileError.h"
#include "platform/files/FileRules.h"

namespace platform::files {
namespace {

// The stem of the copies in the user's folder of the file examined as
// `status`: its device and inode, then its name, so that any name of it finds them.
std::string UserCopyPrefix(const struct stat& status) {
  char mark[48];
  std::snprintf(mark, sizeof mark, "%llx-%llx.", static_cast<unsigned long long>(status.st_dev),
                static_cast<unsigned long long>(status.st_ino));
  return mark;
}

// True when no one but this user and root may rename, remove or replace
// `folder` or any folder above it: each is this user's or root's, and no other
// user may write in it unless it is sticky. Otherwise another user could move
// the folder of copies away (hiding them) or put one of their choosing there.
bool OnlyOursToChange(const std::string& folder) {
  char* resolved = ::realpath(folder.c_str(), nullptr);
  if (!resolved) return false;
  std::string path = resolved;
  std::free(resolved);
  for (;;) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return false;
    if (status.st_uid != ::geteuid() && status.st_uid != 0) return false;
    const bool othersWrite =
        (status.st_mode & S_IWOTH) || ((status.st_mode & S_IWGRP) && status.st_gid != ::getegid());
    if (othersWrite && !(status.st_mode & S_ISVTX)) return false;
    if (path == "/") return true;
    const auto slash = path.rfind('/');
    path = slash == 0 ? std::string("/") : path.substr(0, slash);
  }
}

// True when `folder` (ending in '/') is a folder of this user's own that no
// one else may enter nor change; makes it so when `make` says and it is not
// there. A link under its name is refused, not followed: in /var/tmp anyone
// may plant one, leading the copies into a folder of their choosing.
bool OwnPrivateFolder(const std::string& folder, bool make) {
  const std::string entry = folder.substr(0, folder.size() - 1);  // a final '/' would follow a link
  if (make) ::mkdir(entry.c_str(), 0700);
  struct stat status {};
  return ::lstat(entry.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() &&
         (status.st_mode & 077) == 0 && OnlyOursToChange(entry);
}

// Makes each folder of `path` below `from` that is not there yet, for this user alone.
void MakeFolders(const std::string& from, const std::string& path) {
  for (size_t slash = from.size() + 1; (slash = path.find('/', slash)) != std::string::npos; ++slash)
    ::mkdir(path.substr(0, slash).c_str(), 0700);
}

// `folder`, rid of what dead writes left there under random names (a copy or
// a listing cut short, where the file system has no unnamed files) when a new
// one is about to be written there, as `make` says.
std::string Cleared(const std::string& folder, bool make) {
  if (make) ClearDeadLeftovers(folder, std::string());
  return folder;
}

// True when `copy` may be told of as a copy kept for the file examined as
// `file` (null: no such file): the user's or the file's owner's, and no live
// write's. One that cannot be opened is told of all the same.
bool IsLeftCopy(const std::string& copy, const struct stat* file) {
  const TFileDescriptor held = OpenToTest(copy);
  struct stat status {};
  if (held.Valid() ? ::fstat(held.Get(), &status) != 0 : ::lstat(copy.c_str(), &status) != 0) return false;
  if (!IsOwnCopy(status, file)) return false;
  return !(held.Valid() && HeldByALiveWrite(held.Get()));
}

// The copies beside `path` of the file examined as `file` (null: no such
// file), under any of its names in its folder, with their numbers.
std::vector<std::pair<int, std::string>> CopiesBeside(const std::string& path, const struct stat* file) {
  const std::string folder = FolderPart(path);
  const std::vector<std::string> entries = FolderEntries(folder);
  std::vector<std::string> stems{BaseName(path)};
  if (file && file->st_nlink > 1) {
    for (const std::string& name : entries) {
      struct stat other {};
      if (name != stems.front() && ::lstat((folder + name).c_str(), &other) == 0 && S_ISREG(other.st_mode) &&
          IsSameFile(other, *file))
        stems.push_back(name);
    }
  }
  std::vector<std::pair<int, std::string>> found;
  for (const std::string& name : entries)
    for (const std::string& stem : stems)
      if (const int number = CopyNumber(stem, name); number && IsLeftCopy(folder + name, file)) {
        found.emplace_back(number, folder + name);
        break;
      }
  return found;
}

// The copies of the file examined as `file` in the user's folder of copies,
// with their numbers.
std::vector<std::pair<int, std::string>> CopiesAside(const struct stat& file) {
  std::vector<std::pair<int, std::string>> found;
  const std::string own = UserCopiesFolder(false);
  if (own.empty()) return found;
  const std::string prefix = UserCopyPrefix(file);
  for (const std::string& name : FolderEntries(own)) {
    const auto suffix = name.rfind(kOldContentCopySuffix);
    if (name.compare(0, prefix.size(), prefix) != 0 || suffix == std::string::npos) continue;
    if (const int number = CopyNumber(name.substr(0, suffix), name); number && IsLeftCopy(own + name, &file))
      found.emplace_back(number, own + name);
  }
  return found;
}

}  // namespace

std::string UserCopiesFolder(bool make) {
  const char* state = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  std::string base;
  if (state && state[0] == '/') base = state;
  else if (home && home[0] == '/') base = std::string(home) + "/.local/state";
  if (!base.empty()) {
    const std::string folder = base + "/scrivora/";
    if (make) MakeFolders(state && state[0] == '/' ? base : std::string(home), folder);
    if (OwnPrivateFolder(folder, make)) return Cleared(folder, make);
  }
  // A home that cannot hold it (none, read-only, another user's): a folder of
  // the user's in /var/tmp, which outlives a restart as /tmp may not.
  const std::string spare = "/var/tmp/scrivora-" + std::to_string(::geteuid()) + "/";
  return OwnPrivateFolder(spare, make) ? Cleared(spare, make) : std::string();
}

TKeptCopy::TKeptCopy(const std::string& file, int fd, const struct stat& status) {
  const std::string beside = FolderPart(file);
  std::string stem = BaseName(file);
  if (MayCreateIn(beside)) {
    try {
      scratch_.emplace(beside, 0600);
      // The copy's readers are the file's readers.
      TakeReadersOf(scratch_->Fd(), status);
    } catch (const EFileError& failure) {
      if (!failure.Refused()) throw;
      scratch_.reset();
    }
  }
  if (!scratch_) {
    const std::string own = UserCopiesFolder(true);
    if (own.empty()) throw EFileError(TFileStage::kCreate, EACCES, TRefusal::kNoCopyPlace);
    scratch_.emplace(own, 0600);
    stem = UserCopyPrefix(status) + stem;
  }
  CopyContent(fd, scratch_->Fd(), status.st_size);
  SyncFile(scratch_->Fd());
  name_ = scratch_->PublishAsCopy(stem);
  SyncFolder(scratch_->Folder().empty() ? "." : scratch_->Folder());
}

TKeptCopy::~TKeptCopy() {
  if (!kept_ && !name_.empty()) ::unlink(name_.c_str());
}

std::vector<std::string> KeptCopiesOf(const std::string& path) {
  TTarget target;
  try {
    target = ResolveLinks(path);
  } catch (const EFileError&) {
    return {};  // a link not to follow leads to no copy
  }
  const struct stat* file = target.exists && S_ISREG(target.status.st_mode) ? &target.status : nullptr;
  std::vector<std::pair<int, std::string>> found = CopiesBeside(target.path, file);
  std::sort(found.begin(), found.end());
  std::vector<std::pair<int, std::string>> aside;
  if (file) aside = CopiesAside(*file);
  std::sort(aside.begin(), aside.end());
  std::vector<std::string> copies;
  for (auto* list : {&found, &aside})
    for (auto& entry : *list) copies.push_back(std::move(entry.second));
  return copies;
}

}  // namespace platform::files

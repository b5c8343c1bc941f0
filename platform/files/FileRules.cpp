/*
 * Decides, before a write, where it really lands and whether it is allowed, and afterwards sets
 * who owns and may read the result. ResolveLinks yields a TTarget that CheckWritable then judges
 * from the status stored in it. The May functions answer without changing anything, whereas the
 * Take functions alter an open file. Rights are judged by the effective user and group.
 */
#include "platform/files/FileRules.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/files/FileError.h"
#include "platform/files/FileIo.h"
#include "platform/files/FileNames.h"

namespace platform::files {
namespace {

constexpr int kMaxSymlinkHops = 40;  // the kernel's own limit before ELOOP

[[noreturn]] void Refuse(int error, TRefusal refusal = TRefusal::kNone) {
  throw EFileError(TFileStage::kCreate, error, refusal);
}

// Both bits are needed: a folder of mode 1777 is shared, one of mode 0777 or 1755 is not.
bool IsShared(const struct stat& folder) { return (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH); }

bool MayFollow(const std::string& link, const struct stat& linkStatus) {
  struct stat folder {};
  // A folder that cannot be examined counts as a refusal to follow.
  if (::stat(FolderOf(link).c_str(), &folder) != 0) return false;
  return !IsShared(folder) || linkStatus.st_uid == ::geteuid() || linkStatus.st_uid == folder.st_uid;
}

std::string ReadLink(const std::string& link, off_t size) {
  // The spare byte tells a whole text from a cut one: a link of size 10 gets 11 bytes, and a
  // result of 11 means there may be more, so the buffer doubles. A reported size of 0 starts from
  // 255.
  std::vector<char> text(static_cast<size_t>(size > 0 ? size : 255) + 1);
  ssize_t n;
  while ((n = ::readlink(link.c_str(), text.data(), text.size())) >= 0 && static_cast<size_t>(n) == text.size())
    text.resize(text.size() * 2);
  // An empty text is refused too, so ResolveLinks may take its first character.
  if (n <= 0) Refuse(n < 0 ? errno : ENOENT);
  return std::string(text.data(), static_cast<size_t>(n));
}

bool InGroup(gid_t group) {
  // Checked apart, since getgroups need not include the effective group.
  if (group == ::getegid()) return true;
  const int count = ::getgroups(0, nullptr);
  std::vector<gid_t> groups(static_cast<size_t>(count > 0 ? count : 0));
  if (count > 0 && ::getgroups(count, groups.data()) == count)
    for (const gid_t g : groups)
      if (g == group) return true;
  return false;
}

}  // namespace

TTarget ResolveLinks(const std::string& path) {
  if (HoldsControlCharacter(path)) Refuse(EINVAL, TRefusal::kControlName);
  std::string current = path;
  for (int hops = 0;; ++hops) {
    struct stat status {};
    if (::lstat(current.c_str(), &status) != 0) {
      // A dangling link ends here as well: its missing target is what the write will create.
      if (errno == ENOENT) return {current, false, {}};
      Refuse(errno);
    }
    if (!S_ISLNK(status.st_mode)) return {current, true, status};
    // 40 links are followed; a 41st is refused, which also ends a loop of links.
    if (hops == kMaxSymlinkHops) Refuse(ELOOP);
    if (!MayFollow(current, status)) Refuse(EACCES, TRefusal::kForeignLink);
    const std::string text = ReadLink(current, status.st_size);
    // A relative text starts from the link's own folder: "b" read from "/a/l" leads to "/a/b".
    current = text.front() == '/' ? text : FolderPart(current) + text;
  }
}

void CheckWritable(const TTarget& target) {
  if (!target.exists) return;
  if (!S_ISREG(target.status.st_mode)) Refuse(EINVAL, TRefusal::kNotRegular);
  // Tested apart from faccessat, which grants root write access even without any write bit.
  if ((target.status.st_mode & 0222) == 0) Refuse(EACCES, TRefusal::kReadOnly);
  if (::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0) Refuse(errno);
}

bool MayCreateIn(const std::string& folder) {
  return ::faccessat(AT_FDCWD, folder.empty() ? "." : folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool MayRemove(const std::string& name) {
  const std::string folder = FolderOf(name);
  if (!MayCreateIn(folder)) return false;
  struct stat folderStatus {};
  struct stat status {};
  if (::stat(folder.c_str(), &folderStatus) != 0) return false;
  // lstat, because removing a link removes the link itself and not its target.
  if (::lstat(name.c_str(), &status) != 0) return errno == ENOENT;
  if (!(folderStatus.st_mode & S_ISVTX)) return true;
  const uid_t me = ::geteuid();
  return me == 0 || status.st_uid == me || folderStatus.st_uid == me;
}

bool MayTakeOwnerOf(const struct stat& old) {
  if (::geteuid() == 0) return true;
  // Without root, a file can only be given to a group the process belongs to, and not to another
  // user.
  return old.st_uid == ::geteuid() && InGroup(old.st_gid);
}

void TakeOwnerOf(int fd, const struct stat& old) {
  struct stat created {};
  // Nothing to change when both already match; a failed fstat goes on to fchown, which then
  // decides.
  if (::fstat(fd, &created) == 0 && created.st_uid == old.st_uid && created.st_gid == old.st_gid) return;
  if (::fchown(fd, old.st_uid, old.st_gid) != 0) Refuse(errno);
}

void TakeReadersOf(int fd, const struct stat& old) {
  // Owner first: changing it may clear bits that fchmod then sets. Readers
  // only: whoever may write the file may not change or lock its copy, which
  // would fake or hide the old content.
  mode_t bits = old.st_mode & 0755;
  struct stat made {};
  if (::fstat(fd, &made) != 0) throw EFileError(TFileStage::kWrite, errno);
  if (made.st_uid != old.st_uid || made.st_gid != old.st_gid) {
    // The second call tries the group alone, -1 leaving the owner as it is. If that fails too, the
    // group bits go: 0640 becomes 0600.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0)
      bits &= ~static_cast<mode_t>(0070);
  }
  if (::fchmod(fd, bits) != 0) throw EFileError(TFileStage::kWrite, errno);
}

bool IsOwnCopy(const struct stat& copy, const struct stat* file) {
  return S_ISREG(copy.st_mode) && (copy.st_uid == ::geteuid() || (file && copy.st_uid == file->st_uid));
}

}  // namespace platform::files

/*
 * Wraps the system's file calls so that short transfers and interrupted calls are handled in one
 * place and failures become exceptions through FailWrite. Reading goes by the descriptor's own
 * offset, while writing and copying pass explicit offsets and leave it alone. The folder functions
 * are the exception: they swallow failures and give an empty or partial result.
 */
#include "platform/files/FileIo.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/FileError.h"

namespace platform::files {
namespace {

[[noreturn]] void FailWrite(int error) { throw EFileError(TFileStage::kWrite, error); }

}  // namespace

FileIdentity IdentityFrom(const struct stat& status) {
  // Seconds and nanoseconds are joined in one number: 5 s and 20 ns give 5000000020.
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
          static_cast<std::int64_t>(status.st_size),
          static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

bool IsSameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

FileIdentity IdentityOfOpen(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) FailWrite(errno);
  return IdentityFrom(status);
}

TFileDescriptor::~TFileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

TFileDescriptor& TFileDescriptor::operator=(TFileDescriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.Release();
  }
  return *this;
}

// Release comes first, so the destructor cannot close the same number again when this throws.
// EINTR is let pass without a retry, since Linux has already freed the descriptor by then.
void TFileDescriptor::Close() {
  if (::close(Release()) != 0 && errno != EINTR) FailWrite(errno);
}

size_t ReadUpTo(int fd, char* into, size_t size) {
  size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, into + got, size - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      FailWrite(errno);
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return got;
}

void WriteAllAt(int fd, std::string_view bytes, off_t offset) {
  while (!bytes.empty()) {
    // A short write goes round again: 4 bytes taken of 10 at offset 100 leave 6 to write at 104.
    const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      FailWrite(errno);
    }
    // Without this, a write that makes no progress would loop for ever.
    if (n == 0) FailWrite(EIO);
    bytes.remove_prefix(static_cast<size_t>(n));
    offset += n;
  }
}

void CopyContent(int from, int to, off_t length) {
  char buffer[64 * 1024];
  for (off_t offset = 0; offset < length;) {
    const ssize_t n = ::pread(from, buffer, sizeof buffer, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      FailWrite(errno);
    }
    // The source may end before `length`; the copy then stops there without an error.
    if (n == 0) break;
    WriteAllAt(to, std::string_view(buffer, static_cast<size_t>(n)), offset);
    offset += n;
  }
}

void SyncFile(int fd) {
  if (::fsync(fd) != 0) FailWrite(errno);
}

void SyncFolder(const std::string& folder) {
  TFileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Valid()) ::fsync(dir.Get());
}

void Truncate(int fd, off_t length) {
  while (::ftruncate(fd, length) != 0)
    if (errno != EINTR) FailWrite(errno);
}

std::string FolderPart(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FolderOf(const std::string& path) {
  const std::string folder = FolderPart(path);
  return folder.empty() ? std::string(".") : folder;
}

// With no slash, rfind gives npos, and npos + 1 wraps to 0: the whole path is the name. A path
// ending in '/' gives "".
std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    // The name is copied into a string, as the next readdir may overwrite the entry.
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  return names;
}

}  // namespace platform::files

#pragma once
// Plain reads and writes of open files, each throwing EFileError(kWrite) with
// the errno that stopped it, and the identity of a file's version.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::files {

// One version of one file: which file it is (device and inode), its size and
// its modification time to the nanosecond. Another program's save changes it.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedNs = 0;
  bool operator==(const FileIdentity&) const = default;
};
FileIdentity IdentityFrom(const struct stat& status);
// True when `a` and `b` examined one file: the same device and inode.
bool IsSameFile(const struct stat& a, const struct stat& b);
// The identity of the open file `fd`.
FileIdentity IdentityOfOpen(int fd);

// Owns a file descriptor and closes it on every path out of its scope.
class TFileDescriptor {
 public:
  explicit TFileDescriptor(int fd = -1) : fd_(fd) {}
  ~TFileDescriptor();
  TFileDescriptor(TFileDescriptor&& other) noexcept : fd_(other.Release()) {}
  TFileDescriptor& operator=(TFileDescriptor&& other) noexcept;
  TFileDescriptor(const TFileDescriptor&) = delete;
  TFileDescriptor& operator=(const TFileDescriptor&) = delete;

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes now; throws the late write error a close may report.
  void Close();

 private:
  int fd_;
};

// Reads `size` bytes into `into` from the file's offset, fewer only at the end
// of the file; returns how many.
size_t ReadUpTo(int fd, char* into, size_t size);
// Writes every byte of `bytes` at `offset`.
void WriteAllAt(int fd, std::string_view bytes, off_t offset);
// Copies the first `length` bytes of `from` to offset 0 of `to`.
void CopyContent(int from, int to, off_t length);
// Makes the file's data durable.
void SyncFile(int fd);
// Makes a rename or creation in `folder` durable; best effort, as the data
// itself is already on disk.
void SyncFolder(const std::string& folder);
// Cuts the file to `length` bytes.
void Truncate(int fd, off_t length);

// The folder part of `path` with its final '/', or "" for a bare name.
std::string FolderPart(const std::string& path);
// The folder of `path` in a form open() and access() take.
std::string FolderOf(const std::string& path);
// The last part of `path`.
std::string BaseName(const std::string& path);

// The names in `folder` ("" for the current one) but "." and "..", in the
// order the folder lists them; none where it cannot be read. Listed whole
// before any is acted on, so a caller may remove or create names meanwhile.
std::vector<std::string> FolderEntries(const std::string& folder);

}  // namespace platform::files

#include "textfile/FileCompare.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// A file open for reading, closed on every path out; -1 when it cannot be opened.
struct TReadOnlyFile {
  TReadOnlyFile(const std::string& path, int flags)
      : fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | flags)) {}
  ~TReadOnlyFile() {
    if (fd >= 0) ::close(fd);
  }
  TReadOnlyFile(const TReadOnlyFile&) = delete;
  TReadOnlyFile& operator=(const TReadOnlyFile&) = delete;
  const int fd;
};

// The size of the regular file open as `fd`; -1 for anything else.
long long RegularFileSize(int fd) {
  struct stat status {};
  if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return -1;
  return status.st_size;
}

// Reads up to `size` bytes, fewer only at the end of the file; -1 on a failure.
long long ReadUpTo(int fd, char* into, size_t size) {
  size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, into + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<long long>(got);
}

}  // namespace

TSameBytes CompareWithCopy(const std::string& file, const std::string& copy) {
  const TReadOnlyFile a(file, 0);
  const TReadOnlyFile b(copy, O_NOFOLLOW);
  const long long sizeA = RegularFileSize(a.fd);
  const long long sizeB = RegularFileSize(b.fd);
  if (sizeA < 0 || sizeB < 0) return TSameBytes::kCannotTell;
  if (sizeA != sizeB) return TSameBytes::kDifferent;
  constexpr size_t kPiece = 64 * 1024;
  std::vector<char> pieceA(kPiece), pieceB(kPiece);
  for (;;) {
    const long long gotA = ReadUpTo(a.fd, pieceA.data(), kPiece);
    const long long gotB = ReadUpTo(b.fd, pieceB.data(), kPiece);
    if (gotA < 0 || gotB < 0) return TSameBytes::kCannotTell;
    if (gotA != gotB || std::memcmp(pieceA.data(), pieceB.data(), static_cast<size_t>(gotA)) != 0)
      return TSameBytes::kDifferent;
    if (gotA < static_cast<long long>(kPiece)) return TSameBytes::kSame;
  }
}

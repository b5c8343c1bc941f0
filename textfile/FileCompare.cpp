/*
 * Settles what it can from the sizes of the two open descriptors, and only when these are equal
 * reads both files in step, piece by piece.
 */
#include "textfile/FileCompare.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "platform/files/FileError.h"
#include "platform/files/FileIo.h"

using platform::files::TFileDescriptor;

namespace {

// `path` open for reading, never waiting on a FIFO; invalid when it cannot be opened.
TFileDescriptor OpenForReading(const std::string& path, int flags) {
  return TFileDescriptor(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | flags));
}

// The size of the regular file open as `fd`; -1 for anything else.
long long RegularFileSize(const TFileDescriptor& fd) {
  struct stat status {};
  if (!fd.Valid() || ::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode)) return -1;
  return status.st_size;
}

}  // namespace

TSameBytes CompareWithCopy(const std::string& file, const std::string& copy) {
  const TFileDescriptor a = OpenForReading(file, 0);
  // A symlink as the last part of the name fails this open, so sizeB becomes -1 and the answer
  // kCannotTell.
  const TFileDescriptor b = OpenForReading(copy, O_NOFOLLOW);
  const long long sizeA = RegularFileSize(a);
  const long long sizeB = RegularFileSize(b);
  if (sizeA < 0 || sizeB < 0) return TSameBytes::kCannotTell;
  if (sizeA != sizeB) return TSameBytes::kDifferent;
  constexpr size_t kPiece = 64 * 1024;
  std::vector<char> pieceA(kPiece), pieceB(kPiece);
  try {
    for (;;) {
      const size_t gotA = platform::files::ReadUpTo(a.Get(), pieceA.data(), kPiece);
      const size_t gotB = platform::files::ReadUpTo(b.Get(), pieceB.data(), kPiece);
      // Counts can still differ if a file changed after fstat; testing them first keeps memcmp
      // within bytes both reads filled.
      if (gotA != gotB || std::memcmp(pieceA.data(), pieceB.data(), gotA) != 0) return TSameBytes::kDifferent;
      // A short piece marks the end: 131072 equal bytes take two full rounds, then a third of 0
      // bytes returns kSame.
      if (gotA < kPiece) return TSameBytes::kSame;
    }
  } catch (const platform::files::EFileError&) {
    return TSameBytes::kCannotTell;
  }
}

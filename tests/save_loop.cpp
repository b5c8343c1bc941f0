// Saves two texts in turn over one file, again and again until it is killed:
// the process that the kill-safe save test kills at random points.
//   save_loop FILE TEXT_A TEXT_B
// Writes one byte to its standard output once the first save is done. With
// SCRIVORA_NO_TMPFILE set, open() refuses unnamed temporary files, as vfat or
// NFS does.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>

#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>

#include "textfile/FileAccess.h"

extern "C" int open(const char* path, int flags, ...) {
  using Function = int (*)(const char*, int, ...);
  static const auto real = reinterpret_cast<Function>(::dlsym(RTLD_NEXT, "open"));
  static const bool noUnnamed = std::getenv("SCRIVORA_NO_TMPFILE") != nullptr;
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t) : 0;
  va_end(arguments);
  if (noUnnamed && (flags & O_TMPFILE) == O_TMPFILE) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return real(path, flags, mode);
}
extern "C" int open64(const char* path, int flags, ...) __attribute__((alias("open")));

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: save_loop FILE TEXT_A TEXT_B\n");
    return 2;
  }
  std::string texts[2];
  for (int i = 0; i < 2; ++i) {
    std::ifstream in(argv[2 + i], std::ios::binary);
    texts[i].assign(std::istreambuf_iterator<char>(in), {});
  }
  try {
    WriteTextFileBytes(argv[1], texts[0]);
    if (::write(STDOUT_FILENO, "+", 1) != 1) return 1;
    for (int i = 1;; i ^= 1) WriteTextFileBytes(argv[1], texts[i]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}

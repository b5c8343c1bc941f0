// One save of a file, held at a known point: the live save of another
// instance, beside which a test runs this one.
//   held_save FILE TEXT POINT
// POINT is "overwrite": held just before the save first changes the file's own
// bytes (a rewrite in place, whose copy of the old content is made by then), or
// "replace": held just before it puts a new file in the file's place. Once held
// it writes "+" to its standard output and goes on when a byte comes on its
// standard input; at its end it writes the save's failure ("" when it saved).
// Exits with 0 once it has reported, 3 when the save never reached the point.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "textfile/FileAccess.h"

namespace {

enum class TPoint { kOverwrite, kReplace };
TPoint gPoint = TPoint::kOverwrite;
struct stat gTarget {};  // the file saved, as it was before the save
bool gHeld = false;

bool IsTarget(const struct stat& st) { return st.st_dev == gTarget.st_dev && st.st_ino == gTarget.st_ino; }

// Through the kernel itself: write() is one of the calls watched below.
void Say(const std::string& bytes) { ::syscall(SYS_write, STDOUT_FILENO, bytes.data(), bytes.size()); }

// Holds the save, once, when it reaches `point` with `file` (its status).
void HoldAt(TPoint point, const struct stat& file) {
  if (gHeld || point != gPoint || !IsTarget(file)) return;
  gHeld = true;
  Say("+");
  char go;
  while (::syscall(SYS_read, STDIN_FILENO, &go, 1) < 0) {
  }
}

void BeforeChange(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) == 0) HoldAt(TPoint::kOverwrite, st);
}

// `to` is taken from the folder `toDir` (AT_FDCWD: the current one).
void BeforeRename(int toDir, const char* to) {
  struct stat st {};
  if (::fstatat(toDir, to, &st, AT_SYMLINK_NOFOLLOW) == 0) HoldAt(TPoint::kReplace, st);
}

template <class Function>
Function Real(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

// The calls that change a file's bytes or put a file in another's place, as
// the save makes them: each looks first whether the save is to be held.
extern "C" ssize_t write(int fd, const void* data, size_t size) {
  BeforeChange(fd);
  return Real<ssize_t (*)(int, const void*, size_t)>("write")(fd, data, size);
}
extern "C" ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
  BeforeChange(fd);
  return Real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite")(fd, data, size, offset);
}
extern "C" ssize_t pwrite64(int fd, const void* data, size_t size, off64_t offset) {
  BeforeChange(fd);
  return Real<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64")(fd, data, size, offset);
}
extern "C" ssize_t writev(int fd, const iovec* parts, int count) {
  BeforeChange(fd);
  return Real<ssize_t (*)(int, const iovec*, int)>("writev")(fd, parts, count);
}
extern "C" ssize_t pwritev(int fd, const iovec* parts, int count, off_t offset) {
  BeforeChange(fd);
  return Real<ssize_t (*)(int, const iovec*, int, off_t)>("pwritev")(fd, parts, count, offset);
}
extern "C" int ftruncate(int fd, off_t length) {
  BeforeChange(fd);
  return Real<int (*)(int, off_t)>("ftruncate")(fd, length);
}
extern "C" int ftruncate64(int fd, off64_t length) {
  BeforeChange(fd);
  return Real<int (*)(int, off64_t)>("ftruncate64")(fd, length);
}
extern "C" int rename(const char* from, const char* to) {
  BeforeRename(AT_FDCWD, to);
  return Real<int (*)(const char*, const char*)>("rename")(from, to);
}
extern "C" int renameat(int fromDir, const char* from, int toDir, const char* to) {
  BeforeRename(toDir, to);
  return Real<int (*)(int, const char*, int, const char*)>("renameat")(fromDir, from, toDir, to);
}
extern "C" int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
  BeforeRename(toDir, to);
  return Real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2")(fromDir, from, toDir, to,
                                                                                 flags);
}

int main(int argc, char** argv) {
  if (argc != 4 || (std::strcmp(argv[3], "overwrite") != 0 && std::strcmp(argv[3], "replace") != 0)) {
    std::fprintf(stderr, "usage: held_save FILE TEXT overwrite|replace\n");
    return 2;
  }
  gPoint = std::strcmp(argv[3], "replace") == 0 ? TPoint::kReplace : TPoint::kOverwrite;
  if (::stat(argv[1], &gTarget) != 0) {
    std::perror(argv[1]);
    return 2;
  }
  std::string failure;
  try {
    WriteTextFileBytes(argv[1], argv[2]);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (!gHeld) {
    std::fprintf(stderr, "held_save: the save never reached the point (%s)\n", failure.c_str());
    return 3;
  }
  Say(failure);
  return 0;
}

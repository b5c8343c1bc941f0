#pragma once
// The rules for links and permissions that every write of a file keeps, the
// save's and the PDF listing's alike: which link may be followed, what may be
// written, created or removed, and who may read what a write makes beside a
// file.
#include <sys/stat.h>

#include <string>

namespace platform::files {

// A file as a write finally reaches it: the path with every link followed.
struct TTarget {
  std::string path;
  bool exists = false;
  struct stat status {};  // when it exists
};

// `path` with every symbolic link followed, so that a link stays a link and
// its target receives the text. In a sticky folder anyone may write to, a link
// is followed only when it is ours or the folder owner's (the kernel's own rule
// for such folders, kept whatever the system sets): another user may have
// planted it there to lead a write of ours onto one of our own files.
// Throws EFileError(kCreate): kControlName for a name holding a control
// character (FileNames.h), kForeignLink for such a link, ELOOP past the kernel's 40 links, or
// the errno of an examination that failed otherwise.
TTarget ResolveLinks(const std::string& path);

// Throws EFileError(kCreate) unless `target` may be written: an existing one
// must be a regular file (a FIFO or a device is refused, never opened, so never
// waited on) with a write permission bit, which even root keeps, as a
// read-only attribute is meant, and that this process may write.
void CheckWritable(const TTarget& target);

// True when this process may create and remove names in `folder`; when false,
// errno says why.
bool MayCreateIn(const std::string& folder);

// True when this process may remove `name` from its folder: the folder lets it
// remove names and, where it is sticky, the file or the folder is its own, or
// it is root. A name already gone is nothing to refuse.
bool MayRemove(const std::string& name);

// True when a file that this process creates may take the owner and group of
// `old` exactly, so that replacing `old` by it changes no one's rights.
bool MayTakeOwnerOf(const struct stat& old);
// Gives the open file `fd`, which this process created, the owner and group of
// `old`; throws EFileError(kCreate, EPERM) when it may not.
void TakeOwnerOf(int fd, const struct stat& old);

// Gives the open file `fd`, a copy of the file `old` that this process made,
// the readers of `old`: its owner and group where it may, its permission bits
// but write for group and others, and no group rights under a group it could
// not give, whose members may not be the file's readers.
void TakeReadersOf(int fd, const struct stat& old);

// True when the file examined as `copy` may pass for a copy of the file
// examined as `file` (or of a file not there, when null) that a save of ours
// kept: a regular file whose owner is this process's user or the file's. Any
// other user may plant a file under such a name.
bool IsOwnCopy(const struct stat& copy, const struct stat* file);

}  // namespace platform::files

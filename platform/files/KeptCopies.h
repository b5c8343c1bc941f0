#pragma once
// The whole copies of old contents that a rewrite in place keeps while it
// overwrites a file, so that after a kill at any point the file or its copy is
// whole; and finding them again for the user, whom each opening of the file
// tells of them. No write ever replaces or removes one: only the user's word.
//
// Where a copy is kept: beside the file (NAME.scrivora-copie, -2...) when its
// folder takes a new file; otherwise in the user's own folder of copies,
// $XDG_STATE_HOME/scrivora (~/.local/state/scrivora), or /var/tmp/scrivora-UID
// when the home cannot hold it, named after the file's device, inode and name.
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/files/NameSeries.h"

namespace platform::files {

class TKeptCopy {
 public:
  // Copies the first `length` bytes of the open file `fd`, examined as
  // `status`, which is `file`, and names the copy once it is whole and on
  // disk. Throws EFileError: kCreate with kNoCopyPlace when there is no folder
  // to keep it in; kWrite when it cannot be written (nothing else touched).
  TKeptCopy(const std::string& file, int fd, const struct stat& status);
  // Removes the copy unless Keep() was called: the file's new content is on
  // disk, or the file was never touched.
  ~TKeptCopy();
  TKeptCopy(const TKeptCopy&) = delete;
  TKeptCopy& operator=(const TKeptCopy&) = delete;

  // The file may be mixed now: the copy stays for the user.
  void Keep() { kept_ = true; }
  const std::string& Name() const { return name_; }

 private:
  std::optional<TScratchFile> scratch_;  // holds the lock until the write ends
  std::string name_;
  bool kept_ = false;
};

// The user's own folder of copies, made (only the user may enter or change it)
// when `make` says so and it is not there yet, and then rid of the new
// contents that dead writes left in it (NameSeries.h); "" when there is none
// to be had.
std::string UserCopiesFolder(bool make);

// The copies of previous contents of `path` (links followed) that rewrites
// killed before their end left: beside it under any of the file's names in
// its folder (the same device and inode), and in the user's folder of copies;
// each a regular file of the user's or of the file's owner, and not held by a
// live write (see NameSeries.h). In the order of their names' numbers.
std::vector<std::string> KeptCopiesOf(const std::string& path);

}  // namespace platform::files

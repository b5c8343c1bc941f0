#pragma once
// The files a write makes beside a document, their names, and the lock that
// tells a live write's files from a dead one's.
//
// Names.
//  - The new content of a file is written unnamed (O_TMPFILE) where the file
//    system can, and linked under a random name ".scrivora-XXXXXX" only for
//    the instant before it is renamed over the file; elsewhere it has such a
//    random name from its creation. No save depends on a fixed name, so no
//    name a neighbour takes can stop one.
//  - A copy of an old content takes the first free name of the series
//    NAME.scrivora-copie, NAME.scrivora-copie-2, ... beside the file (or in
//    the user's own folder, see KeptCopies.h), whoever holds the others.
//  - Earlier versions named a new content .NAME.scrivora-nouveau[-N]: such a
//    leftover is cleared like a random one.
//
// Lock protocol.
//  - Every file a write creates is write-locked (an open file description
//    lock, F_OFD_SETLK, F_WRLCK) by the process writing it from its creation,
//    before it has any name, until its name is gone or the write has ended.
//  - A write lock needs the file open for writing: only who may write a file
//    can make it look held. Any other lock (flock, a read lock another user
//    takes on a copy it may read) is ignored, so it neither hides a copy nor
//    keeps a leftover.
//  - Locks are tested, never waited for.
//  - Held: a live write's file; it is neither removed nor told of.
//  - Not held, this process's user's, a regular file: a dead write's leftover.
//    A new content's leftover (random or earlier name) is removed by the next
//    write in its folder: the file it was meant for is whole without it. A
//    copy of an old content stays: only the user's word removes it.
//  - Another user's file is never removed, whatever its name.
#include <string>
#include <string_view>

#include "platform/files/FileIo.h"

namespace platform::files {

// Added to a file's name for the copy of its previous content that a rewrite
// in place keeps while it rewrites the file; then "-2", "-3"...
inline constexpr std::string_view kOldContentCopySuffix = ".scrivora-copie";

// The `number`-th name of the series `stem` + `suffix` (a kind of file a write
// names beside a document) in `folder` (ending in '/', or "" for the current
// one), from `stem`, the file's name or another: the first as it is, the next
// ones ending in "-2", "-3"... A name too long for that is cut, never inside a
// UTF-8 character, and marked with a digest of the whole name, so two files
// alike but for their ends do not share a series.
std::string NameInSeries(const std::string& folder, const std::string& stem, std::string_view suffix, int number);
// The number of `name` (a bare name) in the series `stem` + `suffix`, or 0.
int NumberInSeries(const std::string& stem, std::string_view suffix, const std::string& name);
// The number of `name` in the copy series of `stem` (kOldContentCopySuffix), or 0.
int CopyNumber(const std::string& stem, const std::string& name);

// True when the open file `fd` is write-locked by a live process (see above).
bool HeldByALiveWrite(int fd);
// Opens `name` to test its lock: a regular file alone, never a link, a FIFO
// or a device, for reading, or for writing where reading is refused. Invalid
// when it is no regular file or can be opened neither way.
TFileDescriptor OpenToTest(const std::string& name);

// Removes from `folder` the new contents that dead writes of this user left
// there: random ".scrivora-XXXXXX" names, and, when `file` is not "", its
// names of earlier versions. Never waits; never touches another user's file or
// a held one.
void ClearDeadLeftovers(const std::string& folder, const std::string& file);

// A file being written in a folder, unnamed until it is complete where the
// file system can, write-locked from its creation, and removed (or never
// named) unless it was put in its place.
class TScratchFile {
 public:
  // Creates it in `folder` (ending in '/', or "" for the current one) with the
  // permission bits `mode` (less the umask). Throws EFileError(kCreate); a
  // folder that refuses a new file says Refused().
  TScratchFile(const std::string& folder, mode_t mode);
  ~TScratchFile();
  TScratchFile(const TScratchFile&) = delete;
  TScratchFile& operator=(const TScratchFile&) = delete;

  int Fd() const { return fd_.Get(); }
  const std::string& Folder() const { return folder_; }

  // Renames the complete file over `target`, in its folder: through a random
  // name of its own when it has none. On failure nothing is left under any
  // name. Throws EFileError(kCreate) when refused, kWrite otherwise.
  void Replace(const std::string& target);
  // Gives the complete file the name `target`, which must be free: whatever
  // took it since it was found free stays, and this throws
  // EFileError(kCreate, EEXIST), leaving nothing under any name.
  void CreateAs(const std::string& target);
  // Gives the complete file the first free name of the copy series of `stem`
  // in its folder, never replacing a file, and returns that name.
  std::string PublishAsCopy(const std::string& stem);
  // The same for the series `stem` + `suffix` (NameInSeries).
  std::string PublishInSeries(const std::string& stem, std::string_view suffix);

 private:
  // Links the unnamed file under `name`, or gives the named one that name,
  // unless something has it; false when it is taken.
  bool LinkAs(const std::string& name);

  std::string folder_;
  TFileDescriptor fd_;
  std::string named_;  // its name while it has one
};

}  // namespace platform::files

#pragma once
// The ways a whole new content takes a file's place, the text's save and the
// PDF listing's alike: either the write completes or the old content is left
// as it was, or, where the file must be rewritten in place, kept whole in a
// copy (KeptCopies.h) until the new content is on disk.
#include <sys/types.h>

#include <string>
#include <string_view>

#include "platform/files/FileIo.h"
#include "platform/files/FileRules.h"

namespace platform::files {

class TScratchFile;

// The complete new content of a file.
class TNewContent {
 public:
  virtual ~TNewContent() = default;
  virtual off_t Size() const = 0;
  // Writes it from offset 0 of the open file `fd`.
  virtual void WriteTo(int fd) const = 0;
  // A complete scratch file in `folder` that holds it and may be renamed over
  // the file itself, or null.
  virtual TScratchFile* ScratchIn(const std::string& /*folder*/) { return nullptr; }
};

// A content in memory.
class TBytesContent : public TNewContent {
 public:
  explicit TBytesContent(std::string_view bytes) : bytes_(bytes) {}
  off_t Size() const override { return static_cast<off_t>(bytes_.size()); }
  void WriteTo(int fd) const override;

 private:
  std::string_view bytes_;
};

// A content written out in a scratch file already (a PDF listing).
class TScratchContent : public TNewContent {
 public:
  explicit TScratchContent(TScratchFile& scratch) : scratch_(scratch) {}
  off_t Size() const override;
  void WriteTo(int fd) const override;
  TScratchFile* ScratchIn(const std::string& folder) override;

 private:
  TScratchFile& scratch_;
};

// The file that a write of `path` reaches (links followed, see ResolveLinks),
// once it is known that it may be written: an existing regular file that may
// be written, or a name its folder lets this process create. Throws
// EFileError(kCreate), named after `path`, having touched nothing. Never
// waits: a FIFO is refused without being opened.
TTarget PrepareWrite(const std::string& path);

// Makes `content` the whole content of the file `path` and returns the
// identity of the file written. A new file is created exclusively and removed
// when the write fails. An existing one is replaced by a complete new file
// renamed over it, where the folder takes one and the new file can keep the
// old one's owner and group; otherwise (hard links, an owner a new file could
// not keep, a folder that takes no new file) it is rewritten in place, its
// whole length reserved first where the file system can, after a whole copy
// of its old content is kept (KeptCopies.h). Nothing another user holds makes
// it wait. Throws EFileError named after `path`: kCreate when nothing was
// touched because the file cannot be written, kWrite when a write failed; the
// old content is then whole in the file, or in the copy that stays.
FileIdentity WriteWholeFile(const std::string& path, TNewContent& content);

}  // namespace platform::files

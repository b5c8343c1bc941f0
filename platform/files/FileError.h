#pragma once
// The file layer's one failure convention: every function of platform/files
// that fails throws EFileError, never returns an error code. It says at which
// stage the file failed (nothing touched yet, or while writing), why (an errno
// or a refusal of the layer's own), and, once an entry point has named it, the
// file as the user named it. A decision to take another road (write in place
// where a folder refuses a new file) catches it where that decision is made.
#include <string>

#include "platform/core/Error.h"

namespace platform::files {

// Where a write of a file stopped.
enum class TFileStage {
  kCreate,  // before anything was touched: the file cannot be had for writing
  kWrite,   // while writing: the old content is whole, or kept in a copy
};

// Why, when it is no errno of the system's.
enum class TRefusal {
  kNone,         // the errno says it
  kNotRegular,   // a folder, a FIFO, a device: never opened, so never waited on
  kForeignLink,  // a link another user planted in a shared folder
  kReadOnly,     // no write permission bit
  kNoCopyPlace,  // a rewrite in place, with no folder to keep the old content in
  kControlName,  // a name holding a NUL or another control character
};

class EFileError : public EError {
 public:
  EFileError(TFileStage stage, int error, TRefusal refusal = TRefusal::kNone, std::string path = {});

  TFileStage Stage() const { return stage_; }
  int Errno() const { return error_; }
  TRefusal Refusal() const { return refusal_; }
  const std::string& Path() const { return path_; }
  // True when a folder or a file refused a new file or a change of owner
  // (EACCES, EPERM) before anything was touched: another road may do.
  bool Refused() const;
  // The same failure, for the file `path` as the user named it.
  EFileError Named(const std::string& path) const { return EFileError(stage_, error_, refusal_, path); }
  // The cause in French, as a message gives it after " : ".
  std::string Reason() const;

 private:
  TFileStage stage_;
  int error_;
  TRefusal refusal_;
  std::string path_;
};

// "Ne peut créer le fichier %s : <cause>", for whoever shows the cause of a
// file that cannot be had for writing (the print output).
std::string CannotCreateMessage(const EFileError& failure);

}  // namespace platform::files

#include "textfile/FileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/core/Error.h"
#include "platform/files/FileError.h"
#include "platform/files/FileNames.h"
#include "platform/files/KeptCopies.h"
#include "platform/files/SaveStrategies.h"
#include "textfile/TextConvert.h"

namespace {

using platform::EError;
using platform::files::TFileDescriptor;

[[noreturn]] void FailOpen(const std::string& path) { throw EError("Ne peut ouvrir le fichier " + path); }

}  // namespace

FileLookup LookUpFile(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) return {FileLookup::kFound, platform::files::IdentityFrom(status)};
  return {errno == ENOENT ? FileLookup::kMissing : FileLookup::kCannotTell, {}};
}

std::string ReadTextFileBytes(const std::string& path, FileIdentity* identity) {
  if (platform::files::HoldsControlCharacter(path)) FailOpen(path);
  // Refused before it is opened: opening a device may act (a watchdog starts,
  // a tape rewinds), a FIFO's writer would see a reader come.
  struct stat named {};
  if (::stat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) FailOpen(path);
  // O_NONBLOCK: should it be replaced meanwhile, opening a FIFO or a device
  // must not wait; fstat then refuses it.
  TFileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file.Valid()) FailOpen(path);
  struct stat status {};
  if (::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) FailOpen(path);
  if (status.st_size > kMaxLoadSize) throw EError("Le texte est supérieur à 32 K");
  if (identity) *identity = platform::files::IdentityFrom(status);

  std::string bytes(static_cast<size_t>(status.st_size), '\0');
  try {
    // Fewer when the file shrank since fstat: load what it holds.
    bytes.resize(platform::files::ReadUpTo(file.Get(), bytes.data(), bytes.size()));
  } catch (const platform::files::EFileError&) {
    FailOpen(path);
  }
  return bytes;
}

FileIdentity WriteTextFileBytes(const std::string& path, std::string_view bytes) {
  platform::files::TBytesContent content(bytes);
  return platform::files::WriteWholeFile(path, content);
}

std::vector<std::string> LeftoverCopiesOf(const std::string& path) { return platform::files::KeptCopiesOf(path); }

bool MayRemoveLeftoverCopy(const std::string& copy) { return platform::files::MayRemove(copy); }

void RemoveLeftoverCopy(const std::string& copy) {
  if (::unlink(copy.c_str()) != 0 && errno != ENOENT) throw EError("Ne peut supprimer le fichier " + copy);
}

#pragma once
// The program's one failure type: a French message (UTF-8) that the
// application's standard error box shows, followed by a full stop.
#include <cerrno>
#include <stdexcept>
#include <string>

namespace platform {

class EError : public std::runtime_error {
public:
  explicit EError(const std::string& message) : std::runtime_error(message) {}
};

// True when the errno `error` says the disk, the quota or the file size limit
// ran out.
inline bool IsOutOfSpace(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

// The message for a write to `path` that failed with the errno `error`: "Ne peut
// écrire le fichier %s", with its cause when space ran out.
inline std::string CannotWriteMessage(const std::string& path, int error) {
  std::string message = "Ne peut écrire le fichier " + path;
  if (IsOutOfSpace(error)) message += " : espace disque insuffisant";
  return message;
}

}  // namespace platform

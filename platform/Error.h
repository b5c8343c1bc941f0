#pragma once
// The program's one failure type: a French message (UTF-8) that the
// application's standard error box shows, followed by a full stop.
#include <stdexcept>
#include <string>

namespace platform {

class EError : public std::runtime_error {
public:
  explicit EError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace platform

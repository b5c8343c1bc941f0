#include "platform/core/LineBreaks.h"

#include <cstring>

namespace platform {

std::string NormalizeLineBreaks(std::string_view bytes) {
  constexpr char kCR = '\r';
  constexpr char kLF = '\n';
  if (bytes.empty()) return {};
  if (const void* nul = std::memchr(bytes.data(), '\0', bytes.size()))
    bytes = bytes.substr(0, static_cast<const char*>(nul) - bytes.data());

  std::string text;
  // Every break at most doubles, so this one reservation covers the worst case.
  text.reserve(bytes.size() * 2);
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  while (p < end) {
    // Copy the run up to the next break in one piece; most of a text is runs.
    const char* run = p;
    while (p < end && *p != kCR && *p != kLF) ++p;
    text.append(run, p);
    if (p == end) break;
    const bool pair = *p == kCR && p + 1 < end && p[1] == kLF;
    p += pair ? 2 : 1;
    text.push_back(kCR);
    text.push_back(kLF);
  }
  return text;
}

}  // namespace platform

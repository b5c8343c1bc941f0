#include "textfile/TextConvert.h"

#include <cstring>

std::string ConvertLoadedBytes(std::string_view fileBytes) {
  constexpr char kCR = '\r';
  constexpr char kLF = '\n';
  if (fileBytes.empty()) return {};
  if (const void* nul = std::memchr(fileBytes.data(), '\0', fileBytes.size()))
    fileBytes = fileBytes.substr(0, static_cast<const char*>(nul) - fileBytes.data());

  std::string text;
  // Every break at most doubles, so this one reservation covers the worst case.
  text.reserve(fileBytes.size() * 2);
  const char* p = fileBytes.data();
  const char* const end = p + fileBytes.size();
  while (p < end) {
    // Copy the run up to the next break in one piece; most of a file is runs.
    const char* run = p;
    while (p < end && *p != kCR && *p != kLF) ++p;
    text.append(run, p);
    if (p == end) break;
    // CR LF, a lone CR and a lone LF all give one CR LF.
    const bool pair = *p == kCR && p + 1 < end && p[1] == kLF;
    p += pair ? 2 : 1;
    text.push_back(kCR);
    text.push_back(kLF);
  }
  return text;
}

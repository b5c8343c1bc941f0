// Fuzzes the load conversion against what must hold for any file: no NUL, every
// break a CR LF pair, at most twice the input, the same text as a plain
// reference built step by step from the bytes before the first NUL, and one
// byte more than those for each lone line end counted.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "textfile/TextConvert.h"

namespace {

// The rules applied one after the other: cut at NUL, CR LF -> LF, CR -> LF, LF -> CR LF.
std::string Reference(std::string_view file) {
  file = file.substr(0, file.find('\0'));
  std::string pairsJoined;
  for (size_t i = 0; i < file.size(); ++i) {
    if (file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n') continue;
    pairsJoined.push_back(file[i] == '\r' ? '\n' : file[i]);
  }
  std::string text;
  for (char c : pairsJoined) {
    if (c == '\n') text.push_back('\r');
    text.push_back(c);
  }
  return text;
}

void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "load conversion: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  const std::string text = ConvertLoadedBytes(file);

  Check(text.find('\0') == std::string::npos, "NUL in the text");
  Check(text.size() <= 2 * size, "text more than twice the file");
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') Check(i + 1 < text.size() && text[i + 1] == '\n', "CR without LF");
    if (text[i] == '\n') Check(i > 0 && text[i - 1] == '\r', "LF without CR");
  }
  Check(text == Reference(file), "text differs from the reference");
  // Each lone line end counted is the one byte the text gained.
  Check(text.size() == file.substr(0, file.find('\0')).size() + LoneLineEnds(file).Count(),
        "lone line ends miscounted");
  return 0;
}

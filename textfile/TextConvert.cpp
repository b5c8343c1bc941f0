#include "textfile/TextConvert.h"

#include "platform/core/LineBreaks.h"

std::string ConvertLoadedBytes(std::string_view fileBytes) {
  // A loaded file obeys the memo's own break rule, so both share one implementation.
  return platform::NormalizeLineBreaks(fileBytes);
}

TLoneLineEnds LoneLineEnds(std::string_view fileBytes) {
  fileBytes = fileBytes.substr(0, fileBytes.find('\0'));
  TLoneLineEnds ends;
  for (size_t i = 0; i < fileBytes.size(); ++i) {
    if (fileBytes[i] == '\r' && (i + 1 == fileBytes.size() || fileBytes[i + 1] != '\n')) ++ends.cr;
    if (fileBytes[i] == '\n' && (i == 0 || fileBytes[i - 1] != '\r')) ++ends.lf;
  }
  return ends;
}

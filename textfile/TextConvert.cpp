#include "textfile/TextConvert.h"

#include "platform/core/LineBreaks.h"

std::string ConvertLoadedBytes(std::string_view fileBytes) {
  // A loaded file obeys the memo's own break rule, so both share one implementation.
  return platform::NormalizeLineBreaks(fileBytes);
}

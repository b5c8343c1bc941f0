#include "search/FindInMemo.h"

#include <vector>

#include "platform/widgets/Memo.h"
#include "search/FindInBuffer.h"
#include "search/ReplaceAll.h"

bool FindInMemo(platform::TMemo& memo, std::string_view searchString, TFindOptions options) {
  if (searchString.empty()) return false;
  // The memo's own bytes, searched in place: a copy would cost the whole text
  // at every find-next. The zero after them is the word break after a match
  // at the end of the text.
  const std::string_view text = memo.TextView();
  if (text.empty()) return false;
  const char* hit = FindInBuffer(text.data(), static_cast<int>(text.size()), memo.SelStart(),
                                 memo.SelLength(), searchString, options);
  if (hit == nullptr) return false;
  memo.SetSelStart(static_cast<int>(hit - text.data()));
  memo.SetSelLength(static_cast<int>(searchString.size()));
  return true;
}

bool ReplaceAllInMemo(platform::TMemo& memo, std::string_view findText, std::string_view replaceText,
                      TFindOptions options) {
  const TReplaceAllResult result = ReplaceAllInBuffer(memo.TextView(), memo.SelStart(), memo.SelLength(),
                                                      findText, replaceText, options);
  if (result.replaced.empty() && !result.stoppedOnOccurrence) return false;
  std::vector<platform::TByteRange> ranges;
  ranges.reserve(result.replaced.size());
  for (const TTextRange& r : result.replaced) ranges.push_back({r.from, r.to});
  memo.ReplaceRanges(ranges, result.replacement, result.selStart, result.selLength);
  return result.stoppedOnOccurrence;
}

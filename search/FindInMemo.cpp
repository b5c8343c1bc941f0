#include "search/FindInMemo.h"

#include <memory>
#include <new>

#include "platform/core/Error.h"
#include "platform/widgets/Memo.h"
#include "search/FindInBuffer.h"

bool FindInMemo(platform::TMemo& memo, std::string_view searchString, TFindOptions options) {
  if (searchString.empty()) return false;
  const int length = memo.GetTextLen();
  if (length <= 0) return false;

  // The working copy: the text and a terminating zero, which FindInBuffer reads
  // as the word break after a match at the end. Owned here, so it is released
  // on every way out, a failure included.
  std::unique_ptr<char[]> copy;
  try {
    copy.reset(new char[static_cast<std::size_t>(length) + 1]);
  } catch (const std::bad_alloc&) {
    throw platform::EError("Mémoire insuffisante");
  }
  const int copied = memo.GetTextBuf(copy.get(), length + 1);
  copy[copied] = 0;

  const char* hit = FindInBuffer(copy.get(), copied, memo.SelStart(), memo.SelLength(),
                                 searchString, options);
  if (hit == nullptr) return false;
  memo.SetSelStart(static_cast<int>(hit - copy.get()));
  memo.SetSelLength(static_cast<int>(searchString.size()));
  return true;
}

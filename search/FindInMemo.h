#pragma once
// The search engine applied to an edit control.
#include <string_view>

#include "platform/core/FindOptions.h"

namespace platform {
class TMemo;
}

// Searches the memo's text for `searchString` from its selection (see
// FindInBuffer) and selects the occurrence found. Returns false, leaving the
// memo untouched, when nothing is found or the string or the text is empty.
bool FindInMemo(platform::TMemo& memo, std::string_view searchString, TFindOptions options);

// Replaces every occurrence of `findText` from the memo's selection on in the
// search direction, each search going on from the caret the previous
// replacement left (see ReplaceAllInBuffer), in one edit of the memo. Leaves
// the memo untouched when nothing is found. Returns true when the run stopped
// on an occurrence, now selected, that it could not replace and go on.
bool ReplaceAllInMemo(platform::TMemo& memo, std::string_view findText, std::string_view replaceText,
                      TFindOptions options);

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
// Throws EError("Mémoire insuffisante") when the text cannot be copied.
bool FindInMemo(platform::TMemo& memo, std::string_view searchString, TFindOptions options);

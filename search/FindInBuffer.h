#pragma once
// The search engine on a plain byte buffer: no window, no state between calls.
#include <string_view>

#include "platform/core/FindOptions.h"

// Finds the occurrence of `searchString` nearest to the selection [selStart,
// selStart + selLength): forwards (frDown) the first one starting at or after
// the selection's end, backwards the last one ending at or before its start.
// Reads only frDown, frMatchCase and frWholeWord. Returns the address of the
// occurrence's first character inside `text`, or nullptr when there is none or
// the search string is empty. `text` must hold textLength + 1 readable bytes,
// the last one a word break (a terminating zero).
const char* FindInBuffer(const char* text, int textLength, int selStart, int selLength,
                         std::string_view searchString, TFindOptions options);

#pragma once
// Replace-all on a plain byte buffer: the whole run of searches and
// replacements that "Remplacer tout" makes on the editor, worked out in one
// pass over the text instead of one copy of it per occurrence.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/FindOptions.h"

// The bytes [from, to) of a text.
struct TTextRange {
  int from;
  int to;
};

struct TReplaceAllResult {
  // The ranges of the text that were replaced, ascending and disjoint, each of
  // them by `replacement`.
  std::vector<TTextRange> replaced;
  // The replace text as the editor inserts it: CR LF breaks, cut at a NUL.
  std::string replacement;
  // The selection afterwards, in the new text.
  int selStart = 0;
  int selLength = 0;
  // True when the run stopped on an occurrence (now the selection) because
  // replacing it would not have moved the search on: only forwards, where an
  // empty selection at the search start can be one.
  bool stoppedOnOccurrence = false;
};

// The outcome of the editor's replace-all loop on `text` from the selection
// [selStart, selStart + selLength): find the next occurrence as FindInBuffer
// does from the selection, select it as the editor does (never between the CR
// and the LF of a break), replace it, go on from the caret after the inserted
// text (backwards: before it), until nothing is found. An iteration whose next
// search would not start further on in the search direction is not made, so
// the run always ends. `text` keeps its line breaks whole, as the editor's
// text does: every CR followed by LF. Nothing found: no ranges, and the
// selection as given.
TReplaceAllResult ReplaceAllInBuffer(std::string_view text, int selStart, int selLength,
                                     std::string_view findText, std::string_view replaceText,
                                     TFindOptions options);

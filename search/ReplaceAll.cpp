#include "search/ReplaceAll.h"

#include <algorithm>
#include <climits>

#include "platform/core/Error.h"
#include "platform/core/LineBreaks.h"
#include "search/FindInBuffer.h"

namespace {

// True when position q of the length bytes at w lies between a CR and its LF,
// where the editor moves a selection's start or end back before the CR.
bool InsideBreak(const char* w, int q, int length) {
  return q > 0 && q < length && w[q] == '\n' && w[q - 1] == '\r';
}

// Positions of the editor's text are ints: a longer text cannot be held.
void CheckLength(long long length) {
  if (length > INT_MAX) throw platform::EError("Mémoire insuffisante");
}

// Why a scratch copy: each search reads its window of the text as it is by
// then, which is the original text but for one character beside the search
// start, a character of the replacements. The scratch holds the text and two
// spare bytes after it, and each search writes that character in place of one
// that the run has already gone past.

// Forwards from c: what lies after the caret is always text[c, T) unchanged,
// and only the character before the caret (a whole-word search looks at it)
// comes from the replacements.
void Forward(std::string_view text, char* base, int c, std::string_view findText,
             TFindOptions options, TReplaceAllResult& r) {
  const int T = static_cast<int>(text.size());
  const int L = static_cast<int>(findText.size());
  const std::string& with = r.replacement;
  long long delta = 0;  // length now less length before, of the text up to c
  bool hasBefore = c > 0;
  char before = hasBefore ? text[c - 1] : 0;
  for (;;) {
    const int lead = hasBefore ? 1 : 0;
    char* w = base + c - lead;
    if (hasBefore) w[0] = before;
    const int length = T - c + lead;
    const char* hit = FindInBuffer(w, length, lead, 0, findText, options);
    if (hit == nullptr) return;
    int q = static_cast<int>(hit - w);
    if (q > lead && InsideBreak(w, q, length)) --q;
    int e = q + L;
    if (InsideBreak(w, e, length)) --e;
    const int from = c - lead + q;
    const int to = c - lead + e;
    if (to <= c) {
      // An empty selection at the search start: replacing it would leave the
      // next search where this one began.
      r.stoppedOnOccurrence = true;
      r.selStart = static_cast<int>(from + delta);
      r.selLength = to - from;
      return;
    }
    r.replaced.push_back({from, to});
    delta += static_cast<long long>(with.size()) - (to - from);
    CheckLength(T + delta);
    if (!with.empty()) {
      hasBefore = true;
      before = with.back();
    } else if (from > c) {
      hasBefore = true;
      before = text[from - 1];
    }
    c = to;
    r.selStart = static_cast<int>(c + delta);
    r.selLength = 0;
  }
}

// Backwards from c: what lies before the caret is always text[0, c)
// unchanged, and only the character at the caret (read after a match that
// ends there) comes from the replacements. Each occurrence found ends at or
// before c, so it starts before it: every replacement moves the caret back
// and the run never stands still. Nor does the caret, put back at the start
// of the inserted text, ever land between a CR and its LF: that start, once
// moved off the inside of a break, never follows a CR, since in text[0, c)
// every CR is followed by its LF.
void Backward(std::string_view text, char* base, int c, std::string_view findText,
              TFindOptions options, TReplaceAllResult& r) {
  const int T = static_cast<int>(text.size());
  const int L = static_cast<int>(findText.size());
  const std::string& with = r.replacement;
  long long delta = 0;
  char next = c < T ? text[c] : 0;
  for (;;) {
    base[c] = next;
    base[c + 1] = 0;
    const int length = c + 1;
    const char* hit = FindInBuffer(base, length, c, 0, findText, options);
    if (hit == nullptr) break;
    int q = static_cast<int>(hit - base);
    if (InsideBreak(base, q, length)) --q;
    int e = q + L;
    if (InsideBreak(base, e, length)) --e;
    r.replaced.push_back({q, e});
    delta += static_cast<long long>(with.size()) - (e - q);
    CheckLength(T + delta);
    // What follows the caret now: the inserted text, or what followed the
    // occurrence (base[c] is `next` when it ends at the caret).
    next = !with.empty() ? with.front() : base[e];
    c = q;
    r.selStart = c;
    r.selLength = 0;
  }
  std::reverse(r.replaced.begin(), r.replaced.end());
}

}  // namespace

TReplaceAllResult ReplaceAllInBuffer(std::string_view text, int selStart, int selLength,
                                     std::string_view findText, std::string_view replaceText,
                                     TFindOptions options) {
  TReplaceAllResult result;
  result.selStart = selStart;
  result.selLength = selLength;
  result.replacement = platform::NormalizeLineBreaks(replaceText);
  CheckLength(static_cast<long long>(text.size()));
  const int T = static_cast<int>(text.size());
  if (findText.empty() || T == 0) return result;
  const bool down = options.Contains(TFindOption::frDown);
  const long long start = down ? static_cast<long long>(selStart) + selLength : selStart;
  // From outside the text FindInBuffer finds nothing.
  if (start < 0 || start > T) return result;

  std::string scratch(static_cast<std::size_t>(T) + 2, '\0');
  std::copy(text.begin(), text.end(), scratch.begin());
  char* base = scratch.data();
  if (down)
    Forward(text, base, static_cast<int>(start), findText, options, result);
  else
    Backward(text, base, static_cast<int>(start), findText, options, result);
  return result;
}

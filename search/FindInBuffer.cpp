#include "search/FindInBuffer.h"

#include <array>
#include <cstdint>
#include <string>

#include "platform/core/CodePage.h"
#include "search/WordBreakChars.h"

namespace {

using Byte = std::uint8_t;

// The scan state of one search. Forwards remaining = T - position - L, backwards
// remaining = position: the number of further candidates beyond the current one.
struct TScan {
  const Byte* text;
  int position;
  int remaining;
};

// Moves the scan to the next word start in direction Step (a position 0 or one
// that follows a break character); false when the candidates run out first.
// Only positions whose remaining count is >= 0 are read, so the skip never reads
// past T - L forwards nor before 0 backwards.
template <int Step>
bool SkipToWordBoundary(TScan& scan) {
  const Byte* text = scan.text;
  int p = scan.position;
  int r = scan.remaining;
  bool result;
  if constexpr (Step > 0) {
    // A candidate at the start of the text or right after a break already stands
    // on a word start (so the first word, or the word at the caret, is found).
    if (p > 0 && !IsWordBreak(text[p - 1])) {
      while (r >= 0 && !IsWordBreak(text[p])) { ++p; --r; }
    }
    while (r >= 0 && IsWordBreak(text[p])) { ++p; --r; }
    result = r >= 0;
  } else {
    while (r >= 0 && IsWordBreak(text[p])) { --p; --r; }
    // Reaching a word is enough: it starts after a break or at position 0.
    result = r >= 0;
    while (r >= 0 && !IsWordBreak(text[p])) { --p; --r; }
    ++p;  // back onto the word's first character
    ++r;
  }
  scan.position = p;
  scan.remaining = r;
  return result;
}

// Tries the candidates from the scan's position on, one step at a time.
template <int Step, bool WholeWord>
const char* Scan(TScan scan, const Byte* table, const Byte* pattern, int length) {
  const Byte* text = scan.text;
  const Byte first = pattern[0];
  while (scan.remaining >= 0) {
    if constexpr (WholeWord) {
      if (!SkipToWordBoundary<Step>(scan)) return nullptr;
    } else {
      // The comparison of character 0 below, run ahead as a tight loop: most
      // candidates differ there.
      while (scan.remaining >= 0 && table[text[scan.position]] != first) {
        scan.position += Step;
        --scan.remaining;
      }
      if (scan.remaining < 0) return nullptr;
    }
    const Byte* candidate = text + scan.position;
    int j = 0;
    while (j < length && table[candidate[j]] == pattern[j]) ++j;
    if (j == length && (!WholeWord || IsWordBreak(candidate[length])))
      return reinterpret_cast<const char*>(candidate);
    scan.position += Step;
    --scan.remaining;
  }
  return nullptr;
}

template <int Step>
const char* ScanIn(bool wholeWord, TScan scan, const Byte* table, const Byte* pattern, int length) {
  return wholeWord ? Scan<Step, true>(scan, table, pattern, length)
                   : Scan<Step, false>(scan, table, pattern, length);
}

}  // namespace

const char* FindInBuffer(const char* text, int textLength, int selStart, int selLength,
                         std::string_view searchString, TFindOptions options) {
  if (searchString.empty()) return nullptr;
  // The private copy, upper-cased below when case is ignored.
  std::basic_string<Byte> pattern(reinterpret_cast<const Byte*>(searchString.data()),
                                  searchString.size());
  const long long length = static_cast<long long>(pattern.size());
  const long long total = textLength;
  if (total <= 0) return nullptr;

  // 64-bit arithmetic: no selection, however wild, can wrap the counts around.
  const bool down = options.Contains(TFindOption::frDown);
  long long first;
  long long remaining;
  if (down) {
    first = static_cast<long long>(selStart) + selLength;
    remaining = total - first - length;
    if (remaining < 0) return nullptr;  // the string does not fit into the rest
  } else {
    first = static_cast<long long>(selStart) - length;
    remaining = first;
  }
  // For a selection inside the text "the string fits" is the same test as
  // first <= T; it also keeps a selection beyond the text from reading past it.
  if (first < 0 || first > total || first + length > total) return nullptr;

  std::array<Byte, 256> table;
  for (int i = 0; i < 256; ++i) table[i] = static_cast<Byte>(i);
  if (!options.Contains(TFindOption::frMatchCase)) {
    platform::AnsiUpperBuff(table.data(), table.size());
    platform::AnsiUpperBuff(pattern.data(), pattern.size());
  }

  const TScan scan{reinterpret_cast<const Byte*>(text), static_cast<int>(first),
                   static_cast<int>(remaining)};
  const bool wholeWord = options.Contains(TFindOption::frWholeWord);
  const int n = static_cast<int>(length);
  return down ? ScanIn<+1>(wholeWord, scan, table.data(), pattern.data(), n)
              : ScanIn<-1>(wholeWord, scan, table.data(), pattern.data(), n);
}

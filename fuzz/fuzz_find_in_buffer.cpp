// FindInBuffer against a plain scan that tries every allowed candidate in order.
// Input: 8 header bytes (options, mode, string length, selection), then the
// search string, then the text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/core/CodePage.h"
#include "search/FindInBuffer.h"
#include "search/WordBreakChars.h"

namespace {

using O = TFindOption;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
  }
}

struct TQuery {
  const std::uint8_t* text;  // text[T] == 0
  int length;
  int selStart;
  int selLength;
  std::string what;
  bool down, matchCase, wholeWord;
};

std::uint8_t Fold(const TQuery& q, std::uint8_t b) {
  return q.matchCase ? b : platform::UpperByte(b);
}

// The string occurs at position i under the options (case and whole word).
bool MatchesAt(const TQuery& q, int i) {
  const int n = static_cast<int>(q.what.size());
  for (int j = 0; j < n; ++j)
    if (Fold(q, q.text[i + j]) != Fold(q, static_cast<std::uint8_t>(q.what[j]))) return false;
  if (!q.wholeWord) return true;
  const bool wordStart = !IsWordBreak(q.text[i]) && (i == 0 || IsWordBreak(q.text[i - 1]));
  return wordStart && IsWordBreak(q.text[i + n]);
}

// The candidates a search may try: forwards [s + n, T - L] upwards, backwards
// [0, s - L] downwards; none when the first candidate lies outside the text.
bool FirstLast(const TQuery& q, long long& first, long long& last) {
  const long long L = static_cast<long long>(q.what.size());
  if (q.down) {
    first = static_cast<long long>(q.selStart) + q.selLength;
    last = q.length - L;
    return first >= 0 && first <= last;
  }
  first = static_cast<long long>(q.selStart) - L;
  last = 0;
  return first >= 0 && first + L <= q.length;
}

int ReferenceFind(const TQuery& q) {
  long long first, last;
  if (q.what.empty() || q.length <= 0 || !FirstLast(q, first, last)) return -1;
  if (q.down) {
    for (long long i = first; i <= last; ++i)
      if (MatchesAt(q, static_cast<int>(i))) return static_cast<int>(i);
  } else {
    for (long long i = first; i >= 0; --i)
      if (MatchesAt(q, static_cast<int>(i))) return static_cast<int>(i);
  }
  return -1;
}

// A small alphabet of letters of both cases, digits, breaks and an accent, so
// that matches and word boundaries are common.
std::uint8_t Small(std::uint8_t b) {
  static const char kAlphabet[] = "aAbB1 _.\xE9\xC9\r\n";
  return static_cast<std::uint8_t>(kAlphabet[b % (sizeof kAlphabet - 1)]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  const std::uint8_t flags = data[0];
  const std::uint8_t mode = data[1];
  const bool smallAlphabet = mode & 1;
  const bool wildSelection = mode & 2;
  const bool longText = mode & 4;
  std::size_t what = data[2] % 8;
  if (mode & 8) what = data[2];
  const int a = static_cast<std::int16_t>(data[3] | data[4] << 8);
  const int b = static_cast<std::int16_t>(data[5] | data[6] << 8);
  const std::uint8_t* rest = data + 8;
  std::size_t restSize = size - 8;
  if (what > restSize) what = restSize;

  TQuery q;
  q.down = flags & 1;
  q.matchCase = flags & 2;
  q.wholeWord = flags & 4;
  for (std::size_t i = 0; i < what; ++i)
    q.what += static_cast<char>(smallAlphabet ? Small(rest[i]) : rest[i]);

  std::string body;
  for (std::size_t i = what; i < restSize; ++i)
    body += static_cast<char>(smallAlphabet ? Small(rest[i]) : rest[i]);
  if (longText && !body.empty())
    while (body.size() <= 40000) body += body;  // beyond 32,767 characters

  // Exactly T + 1 bytes, so that any read outside them is an overflow.
  const int T = static_cast<int>(body.size());
  std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[body.size() + 1]);
  std::memcpy(buffer.get(), body.data(), body.size());
  buffer[body.size()] = 0;
  q.text = buffer.get();
  q.length = T;
  if (wildSelection) {
    q.selStart = a * (data[7] | 1);
    q.selLength = b * (data[7] | 1);
  } else {
    q.selStart = (a & 0x7FFF) % (T + 1);
    q.selLength = (b & 0x7FFF) % (T - q.selStart + 1);
  }

  TFindOptions options = TFindOptions::FromBits(static_cast<std::uint16_t>(data[7] << 8 | data[7]));
  options.Set(O::frDown, q.down).Set(O::frMatchCase, q.matchCase).Set(O::frWholeWord, q.wholeWord);

  const char* hit = FindInBuffer(reinterpret_cast<const char*>(buffer.get()), T, q.selStart,
                                 q.selLength, q.what, options);
  const int expected = ReferenceFind(q);
  if (hit == nullptr) {
    Check(expected < 0, "an allowed candidate matches but nothing was found");
    return 0;
  }
  const long long at = reinterpret_cast<const std::uint8_t*>(hit) - buffer.get();
  Check(at >= 0 && at + static_cast<long long>(q.what.size()) <= T, "hit outside the text");
  const int i = static_cast<int>(at);
  Check(MatchesAt(q, i), "hit does not match under the options");
  if (q.down)
    Check(at >= static_cast<long long>(q.selStart) + q.selLength, "forward hit before the selection's end");
  else
    Check(at + static_cast<long long>(q.what.size()) <= q.selStart, "backward hit past the selection's start");
  if (q.wholeWord)
    Check((i == 0 || IsWordBreak(q.text[i - 1])) && IsWordBreak(q.text[i + q.what.size()]),
          "whole-word hit is not a word");
  Check(expected == i, "a nearer allowed candidate matches");
  return 0;
}

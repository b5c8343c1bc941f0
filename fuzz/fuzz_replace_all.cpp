// ReplaceAllInBuffer against the loop it stands for, made plainly on a byte
// copy of the editor's text: find (FindInBuffer on the whole text), select as
// the editor does, replace, go on from the caret, one occurrence at a time.
// Input: 8 header bytes (options, mode, find and replace lengths, selection),
// then the find text, the replace text and the text (or, in one mode, the
// characters between occurrences).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/core/LineBreaks.h"
#include "search/FindInBuffer.h"
#include "search/ReplaceAll.h"

namespace {

using O = TFindOption;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
  }
}

// The editor's text and selection, in bytes.
struct TBytes {
  std::string text;
  int selStart;
  int selLength;
};

// Where the editor puts a caret asked for at b: inside the text, and before
// the CR of a break rather than between its CR and LF.
int Caret(const std::string& text, long long b) {
  const long long T = static_cast<long long>(text.size());
  b = std::clamp(b, 0LL, T);
  if (b > 0 && b < T && text[b] == '\n' && text[b - 1] == '\r') --b;
  return static_cast<int>(b);
}

bool Find(TBytes& m, const std::string& what, TFindOptions options) {
  if (what.empty() || m.text.empty()) return false;
  const char* hit = FindInBuffer(m.text.c_str(), static_cast<int>(m.text.size()), m.selStart, m.selLength,
                                 what, options);
  if (hit == nullptr) return false;
  const int start = Caret(m.text, hit - m.text.c_str());
  m.selStart = start;
  m.selLength = Caret(m.text, static_cast<long long>(start) + what.size()) - start;
  return true;
}

// The loop, ended where an iteration would leave no less to search in its
// direction than before it. True when it ended that way.
bool OneByOne(TBytes& m, const std::string& what, const std::string& replace, TFindOptions options) {
  const bool down = options.Contains(O::frDown);
  const std::string with = platform::NormalizeLineBreaks(replace);
  long long left = down ? static_cast<long long>(m.text.size()) - m.selStart - m.selLength : m.selStart;
  bool found = Find(m, what, options);
  while (found) {
    const int start = m.selStart;
    const long long next = down ? static_cast<long long>(m.text.size()) - start - m.selLength : start;
    if (next >= left) return true;
    m.text.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(m.selLength), with);
    m.selStart = down ? start + static_cast<int>(with.size()) : Caret(m.text, start);
    m.selLength = 0;
    left = next;
    found = Find(m, what, options);
  }
  return false;
}

// `text` with the result's ranges replaced.
std::string ApplyReplacements(std::string_view text, const TReplaceAllResult& result) {
  std::string out;
  std::size_t done = 0;
  for (const TTextRange& range : result.replaced) {
    out.append(text.substr(done, static_cast<std::size_t>(range.from) - done));
    out += result.replacement;
    done = static_cast<std::size_t>(range.to);
  }
  out.append(text.substr(done));
  return out;
}

// A small alphabet of letters of both cases, breaks, a space, an underscore
// and accents, so that matches, words and split breaks are common.
char Small(std::uint8_t b) {
  static const char kAlphabet[] = "aAbB1 _.\xE9\xC9\r\n";
  return kAlphabet[b % (sizeof kAlphabet - 1)];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  const std::uint8_t flags = data[0];
  const std::uint8_t mode = data[1];
  const bool smallAlphabet = mode & 1;
  const bool rawText = mode & 2;  // breaks not made whole, a wild selection: only no fault
  std::size_t findSize = data[2] % 6;
  std::size_t replaceSize = data[3] % 6;
  if (mode & 4) findSize = data[2];
  if (mode & 8) replaceSize = data[3];
  const int a = static_cast<std::int16_t>(data[4] | data[5] << 8);
  const int b = static_cast<std::int16_t>(data[6] | data[7] << 8);
  const std::uint8_t* rest = data + 8;
  std::size_t restSize = size - 8;

  auto take = [&](std::size_t n) {
    n = std::min(n, restSize);
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += smallAlphabet ? Small(rest[i]) : static_cast<char>(rest[i]);
    rest += n;
    restSize -= n;
    return s;
  };
  const std::string what = take(findSize);
  const std::string replace = take(replaceSize);
  std::string text = take(restSize);
  if (mode & 16) {
    // Occurrences side by side or a character apart, so that replacements
    // border the next occurrence.
    std::string dense;
    for (std::size_t i = 0; i < text.size(); ++i) {
      dense += what;
      if (i % 2 != 0) dense += text[i];
    }
    text = dense + what;
  }
  const TFindOptions options = TFindOptions{}
                                   .Set(O::frDown, flags & 1)
                                   .Set(O::frMatchCase, flags & 2)
                                   .Set(O::frWholeWord, flags & 4)
                                   .Set(O::frReplaceAll, true);

  if (rawText) {
    const TReplaceAllResult r = ReplaceAllInBuffer(text, a * 3, b * 3, what, replace, options);
    int done = 0;
    for (const TTextRange& range : r.replaced) {
      Check(done <= range.from && range.from <= range.to && range.to <= static_cast<int>(text.size()),
            "replaced ranges out of order or outside the text");
      done = range.to;
    }
    return 0;
  }

  text = platform::NormalizeLineBreaks(text);
  TBytes m{text, 0, 0};
  m.selStart = Caret(text, (a & 0x7FFF) % (static_cast<int>(text.size()) + 1));
  m.selLength = Caret(text, static_cast<long long>(m.selStart) + (b & 0x7FFF) % (text.size() + 1)) - m.selStart;
  const TReplaceAllResult r = ReplaceAllInBuffer(text, m.selStart, m.selLength, what, replace, options);
  const bool stopped = OneByOne(m, what, replace, options);
  Check(ApplyReplacements(text, r) == m.text, "the texts differ");
  Check(r.selStart == m.selStart && r.selLength == m.selLength, "the selections differ");
  Check(r.stoppedOnOccurrence == stopped, "one run stopped on an occurrence, the other not");
  return 0;
}

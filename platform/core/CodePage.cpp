#include "platform/core/CodePage.h"

#include <iconv.h>
#include <locale.h>

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>

namespace platform {
namespace {

// 0x80-0x9F; the rest of the code page equals Latin-1.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The bytes 0x80-0x9F by their code points, in order, to find one in a few steps.
struct THighByte {
  char32_t c;
  std::uint8_t byte;
};
constexpr std::array<THighByte, 32> kHighByCodePoint = [] {
  std::array<THighByte, 32> t{};
  for (std::size_t i = 0; i < t.size(); ++i) t[i] = {kHighControls[i], static_cast<std::uint8_t>(0x80 + i)};
  std::sort(t.begin(), t.end(), [](const THighByte& a, const THighByte& b) { return a.c < b.c; });
  return t;
}();

constexpr std::array<std::uint8_t, 256> MakeUpperTable() {
  std::array<std::uint8_t, 256> t{};
  // Starting from the identity keeps every byte that no later line changes.
  for (int i = 0; i < 256; ++i) t[i] = static_cast<std::uint8_t>(i);
  for (int c = 'a'; c <= 'z'; ++c) t[c] = static_cast<std::uint8_t>(c - 32);
  t[0x9A] = 0x8A;  // š -> Š
  t[0x9C] = 0x8C;  // œ -> Œ
  t[0x9E] = 0x8E;  // ž -> Ž
  t[0xFF] = 0x9F;  // ÿ -> Ÿ
  // These letters sit 32 above their capitals: é, 0xE9, becomes É, 0xC9. ß, 0xDF, lies just below
  // the range and stays as it is.
  for (int c = 0xE0; c <= 0xFE; ++c)
    if (c != 0xF7) t[c] = static_cast<std::uint8_t>(c - 32);  // ÷ has no case
  return t;
}

constexpr std::array<std::uint8_t, 256> kUpper = MakeUpperTable();

// Where glibc's choice does not suit the program's texts: the sign source code
// reads, and a no-break space that C.UTF-8 has no equivalent for.
struct TKeptEquivalent {
  char32_t c;
  const char* bytes;
};
constexpr TKeptEquivalent kKeptEquivalents[] = {
    {0x2212, "-"},     // minus sign; glibc gives the en dash 0x96
    {0x2007, "\xA0"},  // figure space, no-break as U+202F is
};

// glibc's transliteration into the code page, one converter per thread. Its
// tables are the LC_CTYPE locale's: C.UTF-8 (in libc-bin, which every Debian
// system has) is set for the conversion alone, so that the user's locale
// changes nothing (plain C makes U+202F a space, and Greek letters Latin ones).
class TTransliteration {
 public:
  TTransliteration() {
    locale_ = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (locale_ != nullptr) converter_ = ::iconv_open("CP1252//TRANSLIT", "UTF-32LE");
  }
  ~TTransliteration() {
    if (converter_ != kNoConverter) ::iconv_close(converter_);
    if (locale_ != nullptr) ::freelocale(locale_);
  }
  TTransliteration(const TTransliteration&) = delete;
  TTransliteration& operator=(const TTransliteration&) = delete;

  // The equivalent of c, which the code page lacks; remembered, since a paste
  // repeats the same few characters.
  const std::string& Of(char32_t c) {
    TRecent& recent = recent_[c % recent_.size()];
    if (recent.bytes != nullptr && recent.c == c) return *recent.bytes;
    if (known_.size() > kMaxKnown) {
      known_.clear();
      recent_ = {};
    }
    auto [entry, added] = known_.try_emplace(c);
    if (added) entry->second = Convert(c);
    recent = {c, &entry->second};
    return entry->second;
  }

 private:
  static inline const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);
  // Distinct characters remembered at most: a paste of every script stays small.
  static constexpr std::size_t kMaxKnown = 1 << 16;

  std::string Convert(char32_t c) const {
    for (const TKeptEquivalent& kept : kKeptEquivalents)
      if (kept.c == c) return kept.bytes;
    if (converter_ == kNoConverter) return "?";
    char in[4] = {static_cast<char>(c & 0xFF), static_cast<char>((c >> 8) & 0xFF),
                  static_cast<char>((c >> 16) & 0xFF), static_cast<char>((c >> 24) & 0xFF)};
    char out[32];
    char* inAt = in;
    char* outAt = out;
    std::size_t inLeft = sizeof in;
    std::size_t outLeft = sizeof out;
    const locale_t user = ::uselocale(locale_);
    ::iconv(converter_, nullptr, nullptr, nullptr, nullptr);
    const std::size_t done = ::iconv(converter_, &inAt, &inLeft, &outAt, &outLeft);
    ::uselocale(user);
    if (done == static_cast<std::size_t>(-1) || inLeft != 0) return "?";
    return std::string(out, static_cast<std::size_t>(outAt - out));
  }

  // The last character seen at each slot, before the map is asked.
  struct TRecent {
    char32_t c = 0;
    const std::string* bytes = nullptr;
  };

  locale_t locale_ = nullptr;
  iconv_t converter_ = kNoConverter;
  std::unordered_map<char32_t, std::string> known_;
  std::array<TRecent, 1024> recent_{};
};

// Each byte as a one-byte string.
const std::array<std::string, 256>& ByteStrings() {
  static const std::array<std::string, 256> strings = [] {
    std::array<std::string, 256> s;
    for (int b = 0; b < 256; ++b) s[b] = std::string(1, static_cast<char>(b));
    return s;
  }();
  return strings;
}

}  // namespace

char32_t CodePointFromByte(std::uint8_t b) {
  if (b >= 0x80 && b <= 0x9F) return kHighControls[b - 0x80];
  return b;
}

std::uint8_t ByteFromCodePoint(char32_t c, std::uint8_t fallback) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<std::uint8_t>(c);
  // A foreign text asks for every character: a few steps each.
  const auto found = std::lower_bound(kHighByCodePoint.begin(), kHighByCodePoint.end(), c,
                                      [](const THighByte& h, char32_t v) { return h.c < v; });
  return found != kHighByCodePoint.end() && found->c == c ? found->byte : fallback;
}

const std::string& EquivalentBytes(char32_t c) {
  if (c == 0) return ByteStrings()[0];
  if (const std::uint8_t b = ByteFromCodePoint(c, 0); b != 0) return ByteStrings()[b];
  thread_local TTransliteration transliteration;
  return transliteration.Of(c);
}

std::uint8_t UpperByte(std::uint8_t b) { return kUpper[b]; }

void AnsiUpperBuff(std::uint8_t* buffer, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) buffer[i] = kUpper[buffer[i]];
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  // Upper-casing never changes the length, so different sizes cannot match.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (kUpper[static_cast<std::uint8_t>(a[i])] != kUpper[static_cast<std::uint8_t>(b[i])])
      return false;
  return true;
}

std::string Utf8FromBytes(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char byte : bytes) {
    char32_t c = CodePointFromByte(byte);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      // Two bytes: é, U+00E9, becomes 0xC3 0xA9.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      // Three bytes cover the rest, as no code point here exceeds 0xFFFF: €, U+20AC, becomes 0xE2
      // 0x82 0xAC.
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::size_t Utf8SequenceLength(std::string_view text) {
  if (text.empty()) return 0;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length;
  char32_t c;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2, c = lead & 0x1F;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3, c = lead & 0x0F;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4, c = lead & 0x07;
  else return 0;
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (byte(i) & 0x3F);
  }
  const bool overlong = (length == 3 && c < 0x800) || (length == 4 && c < 0x10000);
  if (overlong || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return 0;
  return length;
}

bool IsValidUtf8(std::string_view text) {
  for (std::size_t n; !text.empty(); text.remove_prefix(n))
    if ((n = Utf8SequenceLength(text)) == 0) return false;
  return true;
}

std::string ShownFileName(std::string_view name) {
  std::string shown;
  shown.reserve(name.size());
  while (!name.empty()) {
    std::size_t n = Utf8SequenceLength(name);
    if (n > 0) shown.append(name.substr(0, n));
    else shown += Utf8FromBytes(name.substr(0, n = 1));
    name.remove_prefix(n);
  }
  return shown;
}

}  // namespace platform

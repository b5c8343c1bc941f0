/*
 * Converts between the editor's bytes and Qt text, one character at a time. Reading uses a table
 * filled from CodePointFromByte on first use; writing calls ByteFromCodePoint for each character.
 */
#include "QtText.h"

#include <array>

#include "CodePage.h"

namespace platform {
namespace {

// Every byte's character, built once: the conversion runs over whole texts.
const std::array<char16_t, 256>& CharTable() {
  // One char16_t per byte is enough: the highest code point in the code page is 0x2122.
  static const std::array<char16_t, 256> table = [] {
    std::array<char16_t, 256> t{};
    for (int b = 0; b < 256; ++b)
      t[b] = static_cast<char16_t>(CodePointFromByte(static_cast<std::uint8_t>(b)));
    return t;
  }();
  return table;
}

}  // namespace

QString QFromBytes(std::string_view bytes) {
  const auto& table = CharTable();
  QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  QChar* out = text.data();
  // The unsigned loop variable keeps bytes from 0x80 up as indexes 128 to 255 instead of negative
  // ones.
  for (unsigned char b : bytes) *out++ = QChar(table[b]);
  return text;
}

std::string BytesFromQ(const QString& text) {
  std::string bytes;
  // An upper bound: each UTF-16 unit gives at most one byte, and a surrogate pair gives one for
  // two.
  bytes.reserve(static_cast<std::size_t>(text.size()));
  const QChar* p = text.constData();
  const QChar* end = p + text.size();
  while (p < end) {
    char32_t c = p->unicode();
    ++p;
    // A surrogate pair is one character, hence one '?'.
    if (QChar::isHighSurrogate(c) && p < end && p->isLowSurrogate()) {
      c = QChar::surrogateToUcs4(static_cast<char16_t>(c), p->unicode());
      ++p;
    }
    bytes += static_cast<char>(ByteFromCodePoint(c));
  }
  return bytes;
}

}  // namespace platform

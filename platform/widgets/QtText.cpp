#include "platform/widgets/QtText.h"

#include <algorithm>
#include <array>

#include "platform/core/CodePage.h"

namespace platform {
namespace {

// Every byte's character, built once: the conversion runs over whole texts.
const std::array<char16_t, 256>& CharTable() {
  static const std::array<char16_t, 256> table = [] {
    std::array<char16_t, 256> t{};
    for (int b = 0; b < 256; ++b)
      t[b] = static_cast<char16_t>(CodePointFromByte(static_cast<std::uint8_t>(b)));
    return t;
  }();
  return table;
}

// The code point at p (a surrogate pair being one), p moved past it.
char32_t NextCodePoint(const QChar*& p, const QChar* end) {
  char32_t c = p->unicode();
  ++p;
  if (QChar::isHighSurrogate(c) && p < end && p->isLowSurrogate()) {
    c = QChar::surrogateToUcs4(static_cast<char16_t>(c), p->unicode());
    ++p;
  }
  return c;
}

bool IsLineBreak(char32_t c) {
  return c == u'\r' || c == u'\n' || c == 0x0085 || c == 0x2028 || c == 0x2029;
}

// Appends the character at p fitted as FitToCodePage says, p moved past it (and
// past the LF of a CR LF break); false, appending nothing, at a NUL that ends
// pasted text.
bool AppendFitted(const QChar*& p, const QChar* end, TBreaks breaks, QString& out) {
  const char32_t c = NextCodePoint(p, end);
  if (breaks != TBreaks::Keep && IsLineBreak(c)) {
    if (c == u'\r' && p < end && *p == u'\n') ++p;
    out += breaks == TBreaks::AsSpace ? u' ' : u'\n';
  } else if (breaks == TBreaks::AsNewline && c == 0) {
    return false;
  } else {
    out += IsInCodePage(c) ? QChar(static_cast<char16_t>(c)) : QChar(u'?');
  }
  return true;
}

}  // namespace

QString Q(std::string_view utf8) {
  if (!IsValidUtf8(utf8)) return Q(ShownFileName(utf8));
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QString QFromBytes(std::string_view bytes) {
  const auto& table = CharTable();
  QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  QChar* out = text.data();
  for (unsigned char b : bytes) *out++ = QChar(table[b]);
  return text;
}

std::string BytesFromQ(const QString& text) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.size()));
  const QChar* p = text.constData();
  const QChar* end = p + text.size();
  // A surrogate pair is one character, hence one '?'.
  while (p < end) bytes += static_cast<char>(ByteFromCodePoint(NextCodePoint(p, end)));
  return bytes;
}

QString FitToCodePage(const QString& in, TBreaks breaks, int* cursor) {
  QString out;
  out.reserve(in.size());
  const QChar* const begin = in.constData();
  const QChar* const end = begin + in.size();
  const QChar* const caret = cursor ? begin + std::clamp<qsizetype>(*cursor, 0, in.size()) : nullptr;
  qsizetype newCursor = -1;
  for (const QChar* p = begin; p < end;) {
    if (caret && newCursor < 0 && p >= caret) newCursor = out.size();
    if (!AppendFitted(p, end, breaks, out)) break;
  }
  if (cursor) *cursor = static_cast<int>(newCursor < 0 ? out.size() : newCursor);
  return out;
}

}  // namespace platform

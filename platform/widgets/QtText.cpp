#include "platform/widgets/QtText.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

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

// Combining marks (U+0300 and above) have no equivalent of their own.
bool IsMarkAt(const QChar* p, const QChar* end) {
  if (p >= end || p->unicode() < 0x0300) return false;
  const QChar* at = p;
  const QChar::Category category = QChar::category(NextCodePoint(at, end));
  return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
         category == QChar::Mark_Enclosing;
}

// Marks composed with their letter at most: a longer run is read mark by mark,
// so that the work stays linear.
constexpr int kMaxComposedMarks = 8;

// Calls `append` with the code page's bytes for the character at p, p moved
// past it. A letter and the combining marks after it are composed first, so
// that "e" and U+0301 make "é" rather than a bare "e".
template <class Append>
void AppendEquivalent(const QChar*& p, const QChar* end, Append&& append) {
  const QChar* const start = p;
  const char32_t c = NextCodePoint(p, end);
  int marks = 0;
  while (marks < kMaxComposedMarks && IsMarkAt(p, end)) {
    NextCodePoint(p, end);
    ++marks;
  }
  if (marks == 0) {
    append(std::string_view(EquivalentBytes(c)));
    return;
  }
  const QString composed = QString(start, p - start).normalized(QString::NormalizationForm_C);
  const QChar* q = composed.constData();
  const QChar* const composedEnd = q + composed.size();
  while (q < composedEnd) append(std::string_view(EquivalentBytes(NextCodePoint(q, composedEnd))));
}

// Appends the character at p fitted as FitToCodePage says, p moved past it (and
// past the LF of a CR LF break); false, appending nothing, at a NUL that ends
// pasted text.
bool AppendFitted(const QChar*& p, const QChar* end, TBreaks breaks, const std::array<char16_t, 256>& table,
                  std::u16string& out) {
  const char16_t first = p->unicode();
  if (breaks != TBreaks::Keep && IsLineBreak(first)) {
    ++p;
    if (first == u'\r' && p < end && *p == u'\n') ++p;
    out += breaks == TBreaks::AsSpace ? u' ' : u'\n';
  } else if (breaks == TBreaks::AsNewline && first == 0) {
    return false;
  } else if (first < 0x80 && !IsMarkAt(p + 1, end)) {
    out += first;  // plain ASCII, most of any text
    ++p;
  } else {
    AppendEquivalent(p, end, [&out, &table](std::string_view bytes) {
      for (unsigned char b : bytes) out += table[b];
    });
  }
  return true;
}

}  // namespace

QString WithoutMnemonic(QString caption) {
  for (qsizetype i = 0; i < caption.size(); ++i)
    if (caption[i] == '&') caption.remove(i, 1);
  return caption;
}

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
  while (p < end) AppendEquivalent(p, end, [&bytes](std::string_view b) { bytes += b; });
  return bytes;
}

QString FitToCodePage(const QString& in, TBreaks breaks, int* cursor) {
  // Built as a standard string, whose appends cost less than QString's.
  std::u16string out;
  out.reserve(static_cast<std::size_t>(in.size()));
  const QChar* const begin = in.constData();
  const QChar* const end = begin + in.size();
  const QChar* const caret = cursor ? begin + std::clamp<qsizetype>(*cursor, 0, in.size()) : nullptr;
  qsizetype newCursor = -1;
  const auto& table = CharTable();
  for (const QChar* p = begin; p < end;) {
    if (caret && newCursor < 0 && p >= caret) newCursor = static_cast<qsizetype>(out.size());
    if (!AppendFitted(p, end, breaks, table, out)) break;
  }
  if (cursor) *cursor = static_cast<int>(newCursor < 0 ? static_cast<qsizetype>(out.size()) : newCursor);
  return QString(reinterpret_cast<const QChar*>(out.data()), static_cast<qsizetype>(out.size()));
}

}  // namespace platform

#pragma once
// The program's strings are UTF-8 std::string (messages, captions) or
// Windows-1252 byte strings (the editor's text); these convert to and from Qt.
#include <QString>
#include <string>
#include <string_view>

namespace platform {

// A byte outside valid UTF-8 (a file's name from an old archive, say) shows
// as its Windows-1252 character, as ShownFileName says.
QString Q(std::string_view utf8);
inline std::string U(const QString& s) { return s.toUtf8().toStdString(); }

// A caption or label as read aloud: without its mnemonic marks ("&&" stays one "&").
QString WithoutMnemonic(QString caption);

// Windows-1252 bytes <-> Qt text. A character outside the code page becomes
// its equivalent (EquivalentBytes: U+202F a no-break space, the ligature fi
// "fi"), or '?' where it has none; a letter and its combining marks count as
// the one character they compose.
QString QFromBytes(std::string_view bytes);
std::string BytesFromQ(const QString& text);

// How FitToCodePage treats line breaks (CR LF, CR, LF, U+0085, U+2028, U+2029).
enum class TBreaks {
  Keep,        // typed text: control characters are the editor's keys
  AsNewline,   // pasted into the memo: each break one '\n', a NUL ends the text
  AsSpace,     // a one-line box: each break one space
};

// `in` made fit for code-page text, typed or pasted: each character outside the
// code page (a surrogate pair being one) becomes its equivalent as in
// BytesFromQ, and line breaks as `breaks` says, CR LF counting as one.
// `cursor`, when given, is a position in `in` and is moved to the same place
// in the result.
QString FitToCodePage(const QString& in, TBreaks breaks, int* cursor = nullptr);

}  // namespace platform

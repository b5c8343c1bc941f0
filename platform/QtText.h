#pragma once
// The program's strings are UTF-8 std::string (messages, captions) or
// Windows-1252 byte strings (the editor's text); these convert to and from Qt.
#include <QString>
#include <string>
#include <string_view>

namespace platform {

inline QString Q(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
inline std::string U(const QString& s) { return s.toUtf8().toStdString(); }

// Windows-1252 bytes <-> Qt text. Characters outside the code page become '?'.
QString QFromBytes(std::string_view bytes);
std::string BytesFromQ(const QString& text);

}  // namespace platform

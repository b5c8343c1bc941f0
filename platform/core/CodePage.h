#pragma once
// Windows-1252, the code page of the editor's text, without Qt: every byte
// value maps to one Unicode code point and back, so every byte round-trips.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The code point shown for byte b. 0x81, 0x8D, 0x8F, 0x90 and 0x9D, undefined
// in the code page, map to the C1 controls of the same value.
char32_t CodePointFromByte(std::uint8_t b);

// The byte of code point c, or `fallback` when the code page has none.
std::uint8_t ByteFromCodePoint(char32_t c, std::uint8_t fallback = '?');

// The bytes of the same meaning as code point c: its own byte when the code
// page has it; otherwise glibc's transliteration under the fixed locale
// C.UTF-8, whatever the user's locale ("\xA0" for U+202F, a space for a thin
// space, "fi" for the ligature, "->" for an arrow, nothing for a zero-width or
// combining mark), save where source code needs another sign (U+2212 minus:
// "-", not an en dash) or where it has none that means the same (U+2007 figure
// space: "\xA0"); "?" for a character without equivalent.
const std::string& EquivalentBytes(char32_t c);

// Upper case of one byte, one byte to one byte: a byte whose upper-case letter
// is outside the code page (or is more than one letter, as for ß) is kept.
std::uint8_t UpperByte(std::uint8_t b);

// Upper-cases n bytes in place with UpperByte.
void AnsiUpperBuff(std::uint8_t* buffer, std::size_t n);

// Case-insensitive equality of two byte strings under UpperByte.
bool SameTextIgnoringCase(std::string_view a, std::string_view b);

// UTF-8 text of a byte string (for messages and captions built from text).
std::string Utf8FromBytes(std::string_view bytes);

// The length of the valid UTF-8 sequence at the start of `text` (no overlong
// form, no surrogate, nothing past U+10FFFF), or 0 when none starts there.
std::size_t Utf8SequenceLength(std::string_view text);
// True when all of `text` is valid UTF-8.
bool IsValidUtf8(std::string_view text);
// A file's name as the system holds it, as UTF-8 text to show: valid UTF-8 as
// it is, and each byte outside it read as Windows-1252, as old sources
// unpacked from DOS and Windows archives are named ("\xe9t\xe9.pas" shows as
// "été.pas").
std::string ShownFileName(std::string_view name);

}  // namespace platform

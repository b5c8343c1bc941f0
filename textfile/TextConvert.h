#pragma once
// The load conversion of the text file format: the bytes of a file become the
// editor's text. Pure, no file or window access, so it is tested and fuzzed alone.
#include <string>
#include <string_view>

// Largest file, in bytes before conversion, that a load accepts.
constexpr int kMaxLoadSize = 32758;

// Returns the editor's text for `fileBytes`: a NUL ends the text; CR LF, a lone
// CR and a lone LF each become CR LF; every other byte (26 included) is kept.
// The result is at most twice as long as the input.
std::string ConvertLoadedBytes(std::string_view fileBytes);

// The line ends of a file that its load lengthens into CR LF, by one byte
// each: the lone LFs and the lone CRs before its first NUL.
struct TLoneLineEnds {
  long long lf = 0;
  long long cr = 0;
  long long Count() const { return lf + cr; }
};
TLoneLineEnds LoneLineEnds(std::string_view fileBytes);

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

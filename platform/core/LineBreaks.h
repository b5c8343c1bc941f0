#pragma once
// The editor's line-break rule, without Qt: any text becomes bytes without NUL
// whose line breaks are all CR LF. Shared by the memo and the file load.
#include <string>
#include <string_view>

namespace platform {

// Returns `bytes` up to its first NUL with each CR LF, lone CR and lone LF made
// one CR LF; every other byte is kept. At most twice as long as `bytes`.
std::string NormalizeLineBreaks(std::string_view bytes);

}  // namespace platform

#pragma once
// File names as the user types and sees them, and as the system holds them.
#include <string>
#include <string_view>

namespace platform::files {

// True when `name` holds a NUL or another control character (bytes 1 to 31
// and 127): no name of a file the program writes or opens may, since a NUL
// would cut it short and the others hide in a caption or a message.
bool HoldsControlCharacter(std::string_view name);
// `name` as a message may show it: each control character as '?', so that a
// NUL does not end the message there.
std::string ShownWithoutControls(std::string name);

// The file that `path`, typed or chosen as shown (platform::ShownFileName),
// names: `path` itself where something has that name or its folder is not
// there; otherwise, in each folder of it, the one entry whose name is not
// UTF-8 and shows as the name typed. "été.pas" thus opens "\xe9t\xe9.pas".
std::string RealPathOf(const std::string& path);

}  // namespace platform::files

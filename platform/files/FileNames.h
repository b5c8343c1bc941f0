#pragma once
// File names as the user types and sees them, and as the system holds them.
#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

namespace platform::files {

// True when `name` holds a NUL or another control character (bytes 1 to 31
// and 127): no name of a file the program writes or opens may, since a NUL
// would cut it short and the others hide in a caption or a message.
bool HoldsControlCharacter(std::string_view name);
// `name` as a message may show it: each control character as '?', so that a
// NUL does not end the message there.
std::string ShownWithoutControls(std::string name);

// What a path typed or chosen as shown (platform::ShownFileName) names.
struct TRealPath {
  std::string path;     // the path to open or save by
  std::string several;  // a name that several entries of one folder show as,
                        // none of them taken (`path` is then as typed); else empty
};
// The file that `path` names: `path` itself where something has that name or
// its folder is not there; otherwise, in each folder of it, the one entry
// whose name is not UTF-8 and shows as the name typed. "été.pas" thus opens
// "\xe9t\xe9.pas"; a file named "été.pas" in UTF-8 beside it wins.
TRealPath FindRealPath(const std::string& path);
// FindRealPath(path).path: where several entries show as one name, the path
// as typed, which names none of them.
std::string RealPathOf(const std::string& path);

// A file whose name is not UTF-8, which Qt's listings of a folder leave out.
struct TOtherName {
  std::string name;      // as the system holds it
  std::string shown;     // as ShownFileName shows it, in UTF-8
  struct stat status {};  // of the file, a symbolic link followed as opening it would
};
// The regular files of `folder` (a link to one counting as one) whose names
// are not UTF-8, in the order the folder lists them; a name holding a control
// character, which no dialog takes, is left out. None where the folder cannot
// be read. Only such names are examined, so a large folder costs one listing.
std::vector<TOtherName> OtherNamesIn(const std::string& folder);

}  // namespace platform::files

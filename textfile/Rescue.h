#pragma once
// Text that the program could not ask about before it ended (its display gone,
// its session ended), kept whole in a new file for the user: NAME.scrivora-secours
// beside the document's file, then "-2", "-3"... A rescue never replaces a
// file and is never replaced; only the user's word removes it.
#include <string>
#include <string_view>
#include <vector>

// Added to a document's name for the file that holds its rescued text.
inline constexpr std::string_view kRescueSuffix = ".scrivora-secours";

// A folder a rescue may go to (ending in '/'), and the name its series starts from.
struct TRescuePlace {
  std::string folder;
  std::string name;
};

// Writes `bytes` to a new file in the first of `places` that takes it whole,
// under the first free name of the series NAME.scrivora-secours,
// NAME.scrivora-secours-2...: never over a file, nor through a link under such
// a name; readable by the user alone; on disk before it has its name where the
// file system can, so that a rescue by that name is whole. Returns its path.
// Throws EError "Ne peut créer le fichier %s", naming the first place's first
// name, when no place took it.
std::string WriteRescueFile(const std::vector<TRescuePlace>& places, std::string_view bytes);

// The rescues of the file `path` beside it (under the name `path` gives, links
// not followed): regular files of this process's user, in their series' order.
// Another user's file under such a name is no rescue of ours.
std::vector<std::string> RescuesOf(const std::string& path);

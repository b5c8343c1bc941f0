#include "textfile/Rescue.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

#include "platform/core/Error.h"
#include "platform/files/FileError.h"
#include "platform/files/FileIo.h"
#include "platform/files/FileRules.h"
#include "platform/files/NameSeries.h"

using namespace platform::files;

std::string WriteRescueFile(const std::vector<TRescuePlace>& places, std::string_view bytes) {
  for (const TRescuePlace& place : places) {
    // A place that fails in any way (refused, full, gone) hands on to the next.
    try {
      TScratchFile scratch(place.folder, 0600);
      WriteAllAt(scratch.Fd(), bytes, 0);
      SyncFile(scratch.Fd());
      const std::string rescue = scratch.PublishInSeries(place.name, kRescueSuffix);
      SyncFolder(place.folder);
      return rescue;
    } catch (const EFileError&) {
    }
  }
  const std::string first =
      places.empty() ? std::string() : NameInSeries(places.front().folder, places.front().name, kRescueSuffix, 1);
  throw platform::EError("Ne peut créer le fichier " + first);
}

std::vector<std::string> RescuesOf(const std::string& path) {
  const std::string folder = FolderPart(path);
  const std::string name = BaseName(path);
  std::vector<std::pair<int, std::string>> found;
  for (const std::string& entry : FolderEntries(folder)) {
    const int number = NumberInSeries(name, kRescueSuffix, entry);
    if (number == 0) continue;
    const std::string rescue = folder + entry;
    // Examined before it is opened: a FIFO or a device under such a name never is.
    // Only this user's own: no one else's write leaves a rescue of ours.
    struct stat status {};
    if (::lstat(rescue.c_str(), &status) != 0 || !IsOwnCopy(status, nullptr)) continue;
    // Another instance writing it now: whole only once that write ends.
    if (const TFileDescriptor held = OpenToTest(rescue); held.Valid() && HeldByALiveWrite(held.Get())) continue;
    found.emplace_back(number, rescue);
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> rescues;
  for (auto& [number, rescue] : found) rescues.push_back(std::move(rescue));
  return rescues;
}

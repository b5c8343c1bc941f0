#pragma once
// Whole-file reads and writes for the text file format, in plain POSIX: each
// call opens its file, does its work and closes it on every path. Failures are
// thrown as platform::EError with the French message naming the whole path.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One version of one file: which file it is (device and inode), its size and
// its modification time to the nanosecond. Another program's save changes it.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedNs = 0;
  bool operator==(const FileIdentity&) const = default;
};

// What examining a file found: its identity (symlinks followed), that there is
// no such file, or nothing certain: a file that cannot be examined (no right to
// look, a loop of links, a failing disk) may well be there, changed.
struct FileLookup {
  enum TResult { kFound, kMissing, kCannotTell } result = kMissing;
  FileIdentity identity;  // when found
};
FileLookup LookUpFile(const std::string& path);

// Returns the bytes of the regular file `path`, at most kMaxLoadSize of them,
// and stores the identity of the file read in `identity` when given.
// Throws "Ne peut ouvrir le fichier %s" when it is missing, not a regular file
// (folder, FIFO, device: refused at once, never waited on) or unreadable, and
// "Le texte est supérieur à 32 K" when it is longer, before reading anything.
std::string ReadTextFileBytes(const std::string& path, FileIdentity* identity = nullptr);

// Makes `bytes` the whole content of the file `path` and returns the identity
// of the file written. Either the save completes or the previous content is
// left as it was; where the file must be rewritten in place (hard links, an
// owner a new file could not keep) a whole copy of the previous content waits
// beside it, named by kOldContentCopySuffix, until the new content is on disk.
// A symlink is followed, but in a sticky folder anyone may write to only when
// it is ours or the folder owner's. Nothing another user holds (a lock, a file
// under a name this save uses) makes it wait: it takes another name.
// Throws "Ne peut créer le fichier %s" (nothing touched) when the target cannot
// be created or is read-only, "Ne peut écrire le fichier %s : espace disque
// insuffisant" when space, quota or file size limit runs out, and "Ne peut
// écrire le fichier %s" for any other failed write.
FileIdentity WriteTextFileBytes(const std::string& path, std::string_view bytes);

// Added to a file's name for the copy of its previous content that an in-place
// save keeps while it rewrites the file; then "-2", "-3"... when that name is
// taken. One left behind (the save was killed) holds that whole previous
// content: no save ever replaces or removes it, only the user's word.
inline constexpr std::string_view kOldContentCopySuffix = ".scrivora-copie";
// The copies of previous contents of `path` (symlinks followed) that in-place
// saves killed before their end left beside it, in the order of their names.
std::vector<std::string> LeftoverCopiesOf(const std::string& path);
// True when this process may remove `copy`: its folder lets it remove names
// (write and search rights, a file system not read-only) and, where the folder
// is sticky, the copy or the folder is its own, or it is root. Another user's
// copy in a shared folder is told of, never offered for removal.
bool MayRemoveLeftoverCopy(const std::string& copy);
// Removes a copy that LeftoverCopiesOf named, as the user asked; throws "Ne peut
// supprimer le fichier %s" when it cannot.
void RemoveLeftoverCopy(const std::string& copy);

// Put before and after a file's name for the complete new content, linked
// under that name (or the next free one of its series, "-2"...) only for the
// instant before it is renamed over the file.
inline constexpr std::string_view kNewContentPrefix = ".";
inline constexpr std::string_view kNewContentSuffix = ".scrivora-nouveau";

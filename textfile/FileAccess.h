#pragma once
// Whole-file reads and writes for the text file format, over the file layer
// (platform/files): each call opens its file, does its work and closes it on
// every path. Failures are thrown as platform::EError with the French message
// naming the whole path.
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/FileIo.h"

using platform::files::FileIdentity;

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
// (folder, FIFO, device: refused before it is opened, never waited on) or
// unreadable, and "Le texte est supérieur à 32 K" when it is longer, before
// reading anything.
std::string ReadTextFileBytes(const std::string& path, FileIdentity* identity = nullptr);

// Makes `bytes` the whole content of the file `path` and returns the identity
// of the file written, as platform::files::WriteWholeFile does: either the
// save completes or the previous content is left as it was, or kept whole in
// a copy where the file must be rewritten in place.
// Throws "Ne peut créer le fichier %s" (nothing touched) when the target cannot
// be created or is read-only, "Ne peut écrire le fichier %s : espace disque
// insuffisant" when space, quota or file size limit runs out, and "Ne peut
// écrire le fichier %s" for any other failed write.
FileIdentity WriteTextFileBytes(const std::string& path, std::string_view bytes);

// The copies of previous contents of `path` that in-place saves killed before
// their end left, beside any of its names or in the user's folder of copies
// (platform/files/KeptCopies.h), in the order of their names.
std::vector<std::string> LeftoverCopiesOf(const std::string& path);
// True when this process may remove `copy`: its folder lets it remove names
// (write and search rights, a file system not read-only) and, where the folder
// is sticky, the copy or the folder is its own, or it is root. Another user's
// copy in a shared folder is told of, never offered for removal.
bool MayRemoveLeftoverCopy(const std::string& copy);
// Removes a copy that LeftoverCopiesOf named, as the user asked; throws "Ne peut
// supprimer le fichier %s" when it cannot.
void RemoveLeftoverCopy(const std::string& copy);

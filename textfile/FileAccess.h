#pragma once
// Whole-file reads and writes for the text file format, in plain POSIX: each
// call opens its file, does its work and closes it on every path. Failures are
// thrown as platform::EError with the French message naming the whole path.
#include <string>
#include <string_view>

// Returns the bytes of the regular file `path`, at most kMaxLoadSize of them.
// Throws "Ne peut ouvrir le fichier %s" when it is missing, not a regular file
// (folder, FIFO, device: refused at once, never waited on) or unreadable, and
// "Le texte est supérieur à 32 K" when it is longer, before reading anything.
std::string ReadTextFileBytes(const std::string& path);

// Makes `bytes` the whole content of the file `path`; either the save completes
// or the previous content is left exactly as it was.
// Throws "Ne peut créer le fichier %s" (nothing touched) when the target cannot
// be created or is read-only, "Ne peut écrire le fichier %s : espace disque
// insuffisant" when space, quota or file size limit runs out, and "Ne peut
// écrire le fichier %s" for any other failed write.
void WriteTextFileBytes(const std::string& path, std::string_view bytes);

#pragma once
// Comparing a file with a copy of it, byte for byte, without loading either.
#include <string>

enum class TSameBytes { kSame, kDifferent, kCannotTell };

// Whether the regular file `file` (symlinks followed, as a load follows them)
// and the regular file `copy` (never through a link) hold the same bytes. Reads
// each once, in pieces, and stops at the first difference; kCannotTell when
// either cannot be opened or read or is not a regular file (a FIFO is refused
// at once, never waited on).
TSameBytes CompareWithCopy(const std::string& file, const std::string& copy);

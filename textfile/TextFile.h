#pragma once
// Loading and saving the editor's whole text as a text file.
#include <string>

#include "textfile/FileAccess.h"

namespace platform {
class TMemo;
}

// Replaces the memo's text with the converted content of the file `path`.
// A text equal to the memo's, byte for byte, leaves the memo alone: no change
// event, caret and selection where they were. On failure the memo is untouched.
// Returns the identity of the file as it was read; `droppedAfterNul`, when
// given, receives how many bytes of the file the text lacks because a NUL
// ended it (0 when there is none).
FileIdentity LoadTextFile(platform::TMemo& memo, const std::string& path, long long* droppedAfterNul = nullptr);

// Writes the memo's whole text to the file `path`; either the save completes
// or it throws and the previous file is left as it was. Returns the identity
// of the file written.
FileIdentity SaveTextFile(const platform::TMemo& memo, const std::string& path);

#pragma once
// Loading and saving the editor's whole text as a text file.
#include <string>

#include "textfile/FileAccess.h"
#include "textfile/TextConvert.h"

namespace platform {
class TMemo;
}

// What a load found in a file besides the text it gave.
struct TLoadFacts {
  // Bytes of the file, from a NUL on, that the text lacks (0 when none).
  long long droppedAfterNul = 0;
  // Its line ends that the text holds as CR LF, one byte longer each.
  TLoneLineEnds loneLineEnds;
};

// Replaces the memo's text with the converted content of the file `path`.
// A text equal to the memo's, byte for byte, leaves the memo alone: no change
// event, caret and selection where they were. On failure the memo is untouched.
// Returns the identity of the file as it was read, and what else it found in
// `facts` when given.
FileIdentity LoadTextFile(platform::TMemo& memo, const std::string& path, TLoadFacts* facts = nullptr);

// Writes the memo's whole text to the file `path`; either the save completes
// or it throws and the previous file is left as it was. Returns the identity
// of the file written.
FileIdentity SaveTextFile(const platform::TMemo& memo, const std::string& path);

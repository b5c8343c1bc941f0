#pragma once
// Reads a stored form description into a tree of objects with their settings.
// The reader is strict: a syntax error throws EError naming file:line.
#include <string>
#include <vector>

#include "Component.h"

namespace platform {

struct TFormSetting {
  std::string name;  // may be dotted: Font.Height
  TValue value;
  int line = 0;
};

struct TFormNode {
  std::string name;
  std::string className;
  int line = 0;
  std::vector<TFormSetting> settings;
  std::vector<TFormNode> children;
};

// Parses the description text; `file` names it in error messages.
TFormNode ParseFormDescription(const std::string& text, const std::string& file);

// Reads a description from a Qt resource or file path.
std::string ReadFormResource(const std::string& path);

}  // namespace platform

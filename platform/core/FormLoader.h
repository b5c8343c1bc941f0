#pragma once
// Reads a stored form description into a tree of objects with their settings.
// The reader is strict: a syntax error throws EError naming file:line. It needs
// nothing of Qt, so it lives in the window-free core and can be fuzzed alone.
#include <string>
#include <vector>

namespace platform {

// One value of a stored form description.
struct TValue {
  enum class Kind { String, Integer, Identifier, Set };
  Kind kind = Kind::String;
  std::string text;                // String (UTF-8) or Identifier
  long long number = 0;            // Integer
  std::vector<std::string> items;  // Set members

  // Each throws EError when the value is of another kind (or, for AsInt, does
  // not fit an int); the form adds the file:line of the setting.
  const std::string& AsString() const;
  int AsInt() const;
  bool AsBool() const;               // the identifiers True / False
  const std::string& AsIdentifier() const;
};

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

}  // namespace platform

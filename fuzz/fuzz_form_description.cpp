// Fuzzes the stored-form reader: whatever the bytes, it either returns a tree or
// throws the program's error naming "file:line: "; nothing else may escape, and
// the values it returns can be read without surprises, nor checked against the
// vocabulary of the forms (as the form compiler and the loader check them).
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/Error.h"
#include "platform/core/FormClasses.h"
#include "platform/core/FormLoader.h"

namespace {

const std::string kFile = "Fuzz.form";

[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "form description: %s: %s\n", what, detail.c_str());
  std::abort();
}

// "Fuzz.form:N: " with N a line number of the text.
bool NamesFileAndLine(const std::string& message, const std::string& text) {
  const std::string head = kFile + ":";
  if (message.compare(0, head.size(), head) != 0) return false;
  size_t pos = head.size();
  const size_t digits = pos;
  while (pos < message.size() && std::isdigit(static_cast<unsigned char>(message[pos]))) ++pos;
  if (pos == digits || message.compare(pos, 2, ": ") != 0) return false;
  const unsigned long line = std::stoul(message.substr(digits, pos - digits));
  size_t lines = 1;
  for (char c : text) lines += c == '\n';
  return line >= 1 && line <= lines;
}

// `vocabulary`: what the vocabulary says of the class of `node`, or nullptr for a
// class it lacks.
void Visit(const platform::TFormNode& node, const platform::TClassVocabulary* vocabulary, int depth) {
  if (depth > 100) Fail("nesting deeper than the reader allows", node.name);
  for (const platform::TFormSetting& s : node.settings) {
    if (s.line < node.line) Fail("setting above its object", s.name);
    if (s.value.kind == platform::TValue::Kind::Integer) {
      try {
        (void)s.value.AsInt();
      } catch (const platform::EError&) {
        // a number beyond an int is refused by the property, not the reader
      }
    }
    const platform::TPropertyEntry* property = vocabulary ? platform::FindProperty(*vocabulary, s.name) : nullptr;
    if (!property) continue;
    try {
      platform::CheckValue(s.name, *property->type, s.value);
    } catch (const platform::EError& e) {
      if (std::string(e.what()).empty()) Fail("a value refused without a word", s.name);
    }
  }
  for (const platform::TFormNode& child : node.children) {
    const platform::TFormClass* type = platform::FindFormClass(child.className);
    Visit(child, type ? type->vocabulary : nullptr, depth + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    Visit(platform::ParseFormDescription(text, kFile), &platform::kTFormVocabulary, 0);
  } catch (const platform::EError& e) {
    if (!NamesFileAndLine(e.what(), text)) Fail("error without file:line", e.what());
  } catch (const std::exception& e) {
    Fail("not the program's error", e.what());
  }
  return 0;
}

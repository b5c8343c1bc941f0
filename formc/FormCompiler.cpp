// The form compiler, run by the build on each stored form description: checks
// it against the vocabulary of the forms and writes the header its form class
// derives from, so that every control and handler is named once, in the
// description.
//
//   scrivora_formc FORM HEADER RESOURCE FORM_NAME HEADER_NAME
//
// FORM is the description (messages name it by this path), HEADER the header
// to write, RESOURCE where the running program reads the description;
// FORM_NAME and HEADER_NAME are what the header's #line directives call the
// two files (the build passes names relative to the source and include
// folders, so that no build's own paths end up in diagnostics or debug data).
// For `object FrmEdit: TFrmEdit` the header declares the class template
// TFrmEditBase<F>: each component as a typed member, in the description's
// order, bound to its component by name; and each handler the description
// names, bound to F's member function of that name and shape. F is the form's
// own class, derived from TFrmEditBase<F>. A handler that F lacks, and a member
// that code uses and the description lacks, are compile errors; the #line
// directives make the first one name the description's file and line. What
// the description shows alone (its syntax, an unknown class, property or
// event, a value of the wrong kind, a name that is no identifier, a name given
// twice, a menu that is none) is reported here as file:line, and nothing is
// written.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/FormClasses.h"
#include "platform/core/FormLoader.h"

namespace {

using platform::TClassVocabulary;
using platform::TFormClass;
using platform::TFormNode;
using platform::TFormSetting;
using platform::THandlerShape;

// What a member or a handler must be called: the reader also takes dotted names.
bool IsIdentifier(std::string_view s) {
  if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// `s` as the inside of a C++ string literal.
std::string Escaped(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out;
}

// The member-function pointer type that each shape of handler is bound as.
struct THandlerType {
  THandlerShape shape;
  const char* alias;
  const char* arguments;
};
constexpr THandlerType kHandlerTypes[] = {
    {THandlerShape::Notify, "TNotify", "platform::TComponent*"},
    {THandlerShape::CloseQuery, "TCloseQuery", "platform::TComponent*, bool&"},
    {THandlerShape::Close, "TClose", "platform::TComponent*, platform::TCloseAction&"},
};

const char* ShapeType(THandlerShape shape) {
  for (const THandlerType& t : kHandlerTypes)
    if (t.shape == shape) return t.alias;
  return "TNotify";
}

struct TMember {
  std::string name;
  const TFormClass* type;
  int line;
};

// A handler where the description first names it.
struct THandlerUse {
  std::string name;
  THandlerShape shape;
  int line;
};

struct TMessage {
  int line;
  std::string what;
};

class TFormCompiler {
 public:
  // `file` names the description in messages, `lineName` in #line directives.
  TFormCompiler(std::string file, std::string lineName) : file_(std::move(file)), lineName_(std::move(lineName)) {}

  // Checks the description and gathers its members and handlers; false when it
  // has faults, which Messages() then holds.
  bool Check(const TFormNode& root) {
    if (!IsIdentifier(root.className) || platform::FindFormClass(root.className))
      Fail(root.line, "classe de fenêtre incorrecte : " + root.className);
    if (!IsIdentifier(root.name)) Fail(root.line, "nom de composant incorrect : " + root.name);
    Settings(root, &platform::kTFormVocabulary);
    for (const TFormNode& child : root.children) Component(child);
    for (const TFormSetting& s : root.settings)
      if (s.name == "Menu" && s.value.kind == platform::TValue::Kind::Identifier) CheckMenu(s);
    return messages_.empty();
  }

  // "file:line: what" for each fault, in the order of the lines.
  std::vector<std::string> Messages() const {
    std::vector<TMessage> sorted = messages_;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TMessage& a, const TMessage& b) { return a.line < b.line; });
    std::vector<std::string> out;
    for (const TMessage& m : sorted) out.push_back(file_ + ":" + std::to_string(m.line) + ": " + m.what);
    return out;
  }

  // The text of `header` for the description Check passed.
  std::string Header(const TFormNode& root, const std::string& headerName, const std::string& resource) const {
    std::vector<std::string> lines;
    // Lines from here on are counted in the header itself again.
    auto here = [&] { lines.push_back("#line " + std::to_string(lines.size() + 2) + " \"" + Escaped(headerName) + "\""); };
    auto from = [&](int line, const std::string& text) {
      lines.push_back("#line " + std::to_string(line) + " \"" + Escaped(lineName_) + "\"");
      lines.push_back(text);
    };
    const std::string base = root.className + "Base";

    lines.push_back("// Generated by scrivora_formc from " + lineName_ + ": change the description, not this file.");
    lines.push_back("#pragma once");
    lines.push_back("");
    std::set<std::string_view> headers{"platform/forms/Form.h"};
    for (const TMember& m : members_) headers.insert(m.type->header);
    for (std::string_view h : headers) lines.push_back("#include \"" + std::string(h) + "\"");
    lines.push_back("");
    lines.push_back("// The components of " + root.name + " as typed members, each bound to its component when");
    lines.push_back("// the form loads, and the handlers its description names, bound to those of F.");
    lines.push_back("template <class F>");
    lines.push_back("class " + base + " : public platform::TForm {");
    lines.push_back(" public:");
    for (const TMember& m : members_)
      from(m.line, "  platform::" + std::string(m.type->name) + "* " + m.name + " = nullptr;");
    here();
    lines.push_back("");
    lines.push_back(" protected:");
    lines.push_back("  " + base + "() : platform::TForm(\"" + root.className + "\", \"" + Escaped(resource) + "\") {");
    for (const TMember& m : members_) lines.push_back("    Field(\"" + m.name + "\", " + m.name + ");");
    for (const THandlerType& t : kHandlerTypes) {
      if (std::none_of(handlers_.begin(), handlers_.end(), [&](const THandlerUse& h) { return h.shape == t.shape; }))
        continue;
      lines.push_back(std::string("    using ") + t.alias + " = void (F::*)(" + t.arguments + ");");
    }
    // A cast that names the shape: a handler of another shape does not compile.
    for (const THandlerUse& h : handlers_)
      from(h.line, "    Handler(\"" + h.name + "\", static_cast<" + ShapeType(h.shape) + ">(&F::" + h.name + "));");
    here();
    lines.push_back("  }");
    lines.push_back("};");

    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
  }

 private:
  void Fail(int line, std::string what) { messages_.push_back({line, std::move(what)}); }

  void Component(const TFormNode& node) {
    const TFormClass* type = platform::FindFormClass(node.className);
    if (!type) Fail(node.line, "Classe inconnue : " + node.className);
    if (!IsIdentifier(node.name)) {
      Fail(node.line, "nom de composant incorrect : " + node.name);
    } else if (std::any_of(members_.begin(), members_.end(), [&](const TMember& m) { return m.name == node.name; })) {
      Fail(node.line, "composant en double : " + node.name);
    } else if (type) {
      members_.push_back({node.name, type, node.line});
    }
    Settings(node, type ? type->vocabulary : nullptr);
    for (const TFormNode& child : node.children) Component(child);
  }

  // Checks each setting of `node` against its class, `vocabulary` (nullptr for a
  // class already refused: only its handlers' names are checked then).
  void Settings(const TFormNode& node, const TClassVocabulary* vocabulary) {
    for (const TFormSetting& s : node.settings) {
      const platform::TEventEntry* event = vocabulary ? platform::FindEvent(*vocabulary, s.name) : nullptr;
      if (event || (!vocabulary && platform::IsEventSetting(s))) {
        Handler(s, event ? event->shape : THandlerShape::Notify);
      } else if (!vocabulary) {
        continue;
      } else if (const platform::TPropertyEntry* property = platform::FindProperty(*vocabulary, s.name)) {
        try {
          platform::CheckValue(s.name, *property->type, s.value);
        } catch (const platform::EError& e) {
          Fail(s.line, e.what());
        }
      } else if (platform::IsEventSetting(s)) {
        Fail(s.line, "Événement inconnu : " + s.name);
      } else {
        Fail(s.line, "Propriété inconnue : " + s.name);
      }
    }
  }

  // A setting that binds an event to a handler of `shape`.
  void Handler(const TFormSetting& s, THandlerShape shape) {
    const std::string& name = s.value.text;
    if (s.value.kind != platform::TValue::Kind::Identifier) {
      Fail(s.line, "Identificateur attendu");
      return;
    }
    if (!IsIdentifier(name)) {
      Fail(s.line, "nom de gestionnaire incorrect : " + name);
      return;
    }
    auto known = std::find_if(handlers_.begin(), handlers_.end(), [&](const THandlerUse& h) { return h.name == name; });
    if (known == handlers_.end()) handlers_.push_back({name, shape, s.line});
    else if (known->shape != shape) Fail(s.line, "le gestionnaire " + name + " n'a pas la bonne forme");
  }

  void CheckMenu(const TFormSetting& s) {
    auto menu = std::find_if(members_.begin(), members_.end(), [&](const TMember& m) { return m.name == s.value.text; });
    if (menu == members_.end() || menu->type->name != "TMainMenu") Fail(s.line, "menu inconnu : " + s.value.text);
  }

  std::string file_;
  std::string lineName_;
  std::vector<TMember> members_;
  std::vector<THandlerUse> handlers_;
  std::vector<TMessage> messages_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr << "usage: scrivora_formc FORM HEADER RESOURCE FORM_NAME HEADER_NAME\n";
    return 2;
  }
  const std::string form = argv[1];
  const std::string header = argv[2];
  const std::string resource = argv[3];
  const std::string formName = argv[4];
  const std::string headerName = argv[5];
  // A header left from an earlier description must not be compiled as this one's.
  std::remove(header.c_str());

  std::ifstream in(form, std::ios::binary);
  if (!in.is_open()) {
    std::cerr << form << ": Ne peut lire la description\n";
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  try {
    const TFormNode root = platform::ParseFormDescription(text.str(), form);
    TFormCompiler compiler(form, formName);
    if (!compiler.Check(root)) {
      for (const std::string& message : compiler.Messages()) std::cerr << message << "\n";
      return 1;
    }
    std::ofstream out(header, std::ios::binary);
    out << compiler.Header(root, headerName, resource);
    out.close();
    if (!out) {
      std::cerr << platform::CannotWriteMessage(header, errno) << "\n";
      std::remove(header.c_str());
      return 1;
    }
  } catch (const platform::EError& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}

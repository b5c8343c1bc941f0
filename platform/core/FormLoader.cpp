/*
 * Turns the text of a form description into a tree of TFormNode by recursive descent, and gives
 * checked access to the values read. ParseFormDescription builds a Parser for a single call;
 * ParseRoot reads one object, ParseObject calls itself for nested ones and passes the right side
 * of each setting to Value. The parsing methods share one cursor, pos_, and its line count, line_.
 * The first error throws, so a caller never gets a partial tree.
 */
#include "platform/core/FormLoader.h"

#include <cctype>
#include <charconv>
#include <limits>

#include "platform/core/Error.h"

namespace platform {

const std::string& TValue::AsString() const {
  if (kind != Kind::String) throw EError("Texte attendu");
  return text;
}

int TValue::AsInt() const {
  if (kind != Kind::Integer) throw EError("Nombre attendu");
  // Tested before the cast, which would otherwise change the value: with a 32-bit int, 2147483648
  // parses as an Integer but throws here.
  if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
    throw EError("Nombre hors limites : " + std::to_string(number));
  return static_cast<int>(number);
}

bool TValue::AsBool() const {
  if (kind == Kind::Identifier && text == "True") return true;
  if (kind == Kind::Identifier && text == "False") return false;
  throw EError("True ou False attendu");
}

const std::string& TValue::AsIdentifier() const {
  if (kind != Kind::Identifier) throw EError("Identificateur attendu");
  return text;
}

namespace {

// Deeper nesting than any real window has; beyond it the recursion is refused
// rather than left to exhaust the stack.
constexpr int kMaxDepth = 64;

class Parser {
 public:
  // Keeps references, not copies, so both strings must outlive the parser.
  Parser(const std::string& text, const std::string& file) : text_(text), file_(file) {}

  TFormNode ParseRoot() {
    SkipSpace();
    TFormNode node = ParseObject();
    SkipSpace();
    // Only spaces and comments may follow the root's "end"; a second top-level object is an error.
    if (pos_ < text_.size()) Fail("fin du fichier attendue");
    return node;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw EError(file_ + ":" + std::to_string(line_) + ": " + what);
  }

  // The one place that counts lines: any other method that stepped over a '\n' would make later
  // error messages name the wrong line.
  void SkipSpace() {
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c == '\n') {
        ++line_;
        ++pos_;
      } else if (std::isspace(static_cast<unsigned char>(c))) {
        ++pos_;
      } else if (text_.compare(pos_, 2, "//") == 0) {
        while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
      } else {
        break;
      }
    }
  }

  // Skips spaces and tabs but not line ends.
  void SkipBlanks() {
    // Taking '\r' as a blank lets files with CR LF breaks pass the end-of-line test in Value.
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r'))
      ++pos_;
  }

  std::string Identifier() {
    SkipBlanks();
    size_t start = pos_;
    while (pos_ < text_.size() &&
           (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_' ||
            text_[pos_] == '.'))
      ++pos_;
    if (start == pos_) Fail("identificateur attendu");
    return text_.substr(start, pos_ - start);
  }

  void Expect(char c) {
    SkipBlanks();
    if (pos_ >= text_.size() || text_[pos_] != c) Fail(std::string("« ") + c + " » attendu");
    ++pos_;
  }

  // A doubled quote stands for one: 'l''eau' gives l'eau. Pieces joined by '+' are appended to the
  // same text, so 'ab' + 'cd' gives abcd.
  std::string QuotedString() {
    std::string out;
    for (;;) {
      Expect('\'');
      for (;;) {
        if (pos_ >= text_.size() || text_[pos_] == '\n') Fail("texte non terminé");
        if (text_[pos_] == '\'') {
          if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
            out += '\'';
            pos_ += 2;
            continue;
          }
          ++pos_;
          break;
        }
        out += text_[pos_++];
      }
      // Stays on the line: the '+' must end the line being continued, not begin the next one.
      SkipBlanks();
      // A long text may continue on the next line after a '+'.
      if (pos_ < text_.size() && text_[pos_] == '+') {
        ++pos_;
        SkipSpace();
        continue;
      }
      return out;
    }
  }

  TValue Value() {
    SkipBlanks();
    if (pos_ >= text_.size()) Fail("valeur attendue");
    TValue v;
    char c = text_[pos_];
    if (c == '\'') {
      v.kind = TValue::Kind::String;
      v.text = QuotedString();
    } else if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
      v.kind = TValue::Kind::Integer;
      v.number = Number();
    } else if (c == '[') {
      v.kind = TValue::Kind::Set;
      v.items = SetItems();
    } else {
      v.kind = TValue::Kind::Identifier;
      v.text = Identifier();
    }
    SkipBlanks();
    // One setting per line: "Width = 12 Height = 3" fails here, and so does a comment after a
    // value.
    if (pos_ < text_.size() && text_[pos_] != '\n') Fail("fin de ligne attendue");
    return v;
  }

  // An optional minus sign and digits, at a '-' or a digit.
  long long Number() {
    const size_t start = pos_++;
    while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    const std::string digits = text_.substr(start, pos_ - start);
    if (digits == "-") Fail("nombre attendu");
    long long number = 0;
    // Reports a number too large for long long as an error instead of overflowing.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size()) Fail("nombre hors limites : " + digits);
    return number;
  }

  // The identifiers of a set, at its '[': "[a, b]", or "[]".
  std::vector<std::string> SetItems() {
    ++pos_;
    std::vector<std::string> items;
    SkipBlanks();
    // Tested first because Identifier fails on ']'; for the same reason "[a, ]" is refused.
    if (pos_ < text_.size() && text_[pos_] == ']') {
      ++pos_;
      return items;
    }
    for (;;) {
      items.push_back(Identifier());
      SkipBlanks();
      if (pos_ < text_.size() && text_[pos_] == ',') {
        ++pos_;
        continue;
      }
      Expect(']');
      return items;
    }
  }

  TFormNode ParseObject(int depth = 0) {
    // The root has depth 0, so 65 nested levels pass and the 66th fails.
    if (depth > kMaxDepth) Fail("objets trop imbriqués");
    TFormNode node;
    node.line = line_;
    if (Identifier() != "object") Fail("« object » attendu");
    node.name = Identifier();
    Expect(':');
    node.className = Identifier();
    for (;;) {
      SkipSpace();
      if (pos_ >= text_.size()) Fail("« end » attendu");
      // The word must be read to tell a child from a setting; for a child the cursor goes back,
      // since the recursive call reads "object" itself.
      size_t save = pos_;
      int saveLine = line_;
      std::string word = Identifier();
      if (word == "end") return node;
      if (word == "object") {
        pos_ = save;
        line_ = saveLine;
        node.children.push_back(ParseObject(depth + 1));
        continue;
      }
      TFormSetting setting;
      setting.name = word;
      setting.line = line_;
      Expect('=');
      setting.value = Value();
      // A repeated name is not merged: both settings stay, in file order.
      node.settings.push_back(std::move(setting));
    }
  }

  const std::string& text_;
  const std::string& file_;
  size_t pos_ = 0;
  int line_ = 1;
};

}  // namespace

TFormNode ParseFormDescription(const std::string& text, const std::string& file) {
  return Parser(text, file).ParseRoot();
}

}  // namespace platform

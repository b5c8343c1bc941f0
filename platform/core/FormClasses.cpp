/*
 * Looks up the names of a form description in the constant vocabulary tables and checks its
 * values. A class name leads to a vocabulary, which leads to a property's type, against which the
 * value is checked. An unknown name gives nullptr, a wrong value throws.
 */
#include "platform/core/FormClasses.h"

#include "platform/core/Error.h"

namespace platform {

void CheckValue(std::string_view property, const TPropertyType& type, const TValue& value) {
  switch (type.value) {
    case TValueType::Integer: {
      const int number = value.AsInt();
      // The default bounds span every int, so only a type with its own bounds, and thus a message,
      // can throw here.
      if (number < type.min || number > type.max)
        throw EError(std::string(type.outOfBounds) + " : " + std::to_string(number));
      return;
    }
    case TValueType::Boolean:
      // The result is dropped: the call is made for its throw.
      value.AsBool();
      return;
    case TValueType::Text:
      value.AsString();
      return;
    case TValueType::Identifier:
      value.AsIdentifier();
      return;
    case TValueType::Choice: {
      const std::string& name = value.AsIdentifier();
      if (NameIndex(type.names, name) >= 0) return;
      if (type.unknown) throw EError(std::string(type.unknown) + " : " + name);
      throw EError("Valeur incorrecte pour la propriété " + std::string(property) + " : " + name);
    }
    case TValueType::Options:
      if (value.kind != TValue::Kind::Set) throw EError("Ensemble attendu");
      // An empty set passes; with no names, as for Font.Style, nothing else does.
      for (const std::string& item : value.items)
        if (NameIndex(type.names, item) < 0) throw EError(std::string(type.unknown) + " : " + item);
      return;
    case TValueType::TextOrLines:
      if (value.kind != TValue::Kind::Set) value.AsString();
      return;
  }
}

// TForm, the root's class, is not in the table and gives nullptr.
const TFormClass* FindFormClass(std::string_view name) {
  for (const TFormClass& c : kFormClasses)
    if (c.name == name) return &c;
  return nullptr;
}

const TPropertyEntry* FindProperty(const TClassVocabulary& vocabulary, std::string_view name) {
  // The nearest entry wins: TForm's ignored "Width" hides TControl's.
  for (const TClassVocabulary* c = &vocabulary; c; c = c->base) {
    for (const TPropertyEntry& p : c->properties)
      if (p.name == name) return &p;
    if (c->font)
      if (const TPropertyEntry* p = FindProperty(*c->font, name)) return p;
  }
  return nullptr;
}

const TEventEntry* FindEvent(const TClassVocabulary& vocabulary, std::string_view name) {
  for (const TClassVocabulary* c = &vocabulary; c; c = c->base)
    for (const TEventEntry& e : c->events)
      if (e.name == name) return &e;
  return nullptr;
}

}  // namespace platform

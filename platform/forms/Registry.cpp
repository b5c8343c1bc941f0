/*
 * Turns a class name into a new component by looking it up in a table of factory functions
 * generated from SCRIVORA_FORM_CLASSES.
 */
#include "platform/forms/Registry.h"

#include <functional>
#include <map>

#include "platform/widgets/Controls.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/core/Error.h"
#include "platform/dialogs/FindDialog.h"
#include "platform/dialogs/FontDialog.h"
#include "platform/core/FormClasses.h"
#include "platform/widgets/Memo.h"
#include "platform/widgets/Menus.h"
#include "platform/dialogs/PrintDialogs.h"

namespace platform {
namespace {

// Each instantiation has the same signature whatever T is, so plain function pointers to them fit
// in one map.
template <class T>
std::unique_ptr<TComponent> Make(TOwnerForm* owner) {
  return std::make_unique<T>(owner);
}

const std::map<std::string, std::unique_ptr<TComponent> (*)(TOwnerForm*)>& Classes() {
  // Built once, on the first call. The key is the class name exactly as spelled in the list, so
  // lookup is case-sensitive.
  static const std::map<std::string, std::unique_ptr<TComponent> (*)(TOwnerForm*)> classes = {
#define SCRIVORA_FACTORY(name, header) {#name, &Make<name>},
      SCRIVORA_FORM_CLASSES(SCRIVORA_FACTORY)
#undef SCRIVORA_FACTORY
  };
  return classes;
}

}  // namespace

std::unique_ptr<TComponent> CreateComponent(const std::string& className, TOwnerForm* owner) {
  auto found = Classes().find(className);
  if (found == Classes().end()) throw EError("Classe inconnue : " + className);
  // The caller owns the returned component.
  return found->second(owner);
}

}  // namespace platform

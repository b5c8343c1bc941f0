/*
 * Creates a component from its class name by looking the name up in a table of function pointers,
 * built on first use. A class can be created by name only once it has an entry there. The lookup
 * is exact, so case matters.
 */
#include "Registry.h"

#include <functional>
#include <map>

#include "Controls.h"
#include "Dialogs.h"
#include "Error.h"
#include "FindDialog.h"
#include "FontDialog.h"
#include "Memo.h"
#include "Menus.h"
#include "PrintDialogs.h"

namespace platform {
namespace {

// Gives every class a creator of the same signature, so that all fit in one map. T must derive
// from TComponent and have a constructor that accepts a TForm pointer.
template <class T>
std::unique_ptr<TComponent> Make(TForm* owner) {
  return std::make_unique<T>(owner);
}

const std::map<std::string, std::unique_ptr<TComponent> (*)(TForm*)>& Classes() {
  static const std::map<std::string, std::unique_ptr<TComponent> (*)(TForm*)> classes = {
      {"TPanel", &Make<TPanel>},
      {"TBitBtn", &Make<TBitBtn>},
      {"TGroupBox", &Make<TGroupBox>},
      {"TCheckBox", &Make<TCheckBox>},
      {"TMemo", &Make<TMemo>},
      {"TMainMenu", &Make<TMainMenu>},
      {"TMenuItem", &Make<TMenuItem>},
      {"TOpenDialog", &Make<TOpenDialog>},
      {"TSaveDialog", &Make<TSaveDialog>},
      {"TFindDialog", &Make<TFindDialog>},
      {"TReplaceDialog", &Make<TReplaceDialog>},
      {"TPrintDialog", &Make<TPrintDialog>},
      {"TPrinterSetupDialog", &Make<TPrinterSetupDialog>},
      {"TFontDialog", &Make<TFontDialog>},
  };
  return classes;
}

}  // namespace

std::unique_ptr<TComponent> CreateComponent(const std::string& className, TForm* owner) {
  auto found = Classes().find(className);
  // An unknown name throws, so the caller never has to test for a null component.
  if (found == Classes().end()) throw EError("Classe inconnue : " + className);
  return found->second(owner);
}

}  // namespace platform

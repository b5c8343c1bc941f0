#include "Registry.h"

#include <functional>
#include <map>

#include "Controls.h"
#include "Dialogs.h"
#include "Error.h"
#include "Form.h"
#include "Memo.h"
#include "Menus.h"
#if __has_include("FindDialog.h")
#include "FindDialog.h"
#define SCRIVORA_HAS_FIND_DIALOG 1
#endif
#if __has_include("PrintDialogs.h")
#include "PrintDialogs.h"
#define SCRIVORA_HAS_PRINT_DIALOGS 1
#endif
#if __has_include("FontDialog.h")
#include "FontDialog.h"
#define SCRIVORA_HAS_FONT_DIALOG 1
#endif

namespace platform {
namespace {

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
#ifdef SCRIVORA_HAS_FIND_DIALOG
      {"TFindDialog", &Make<TFindDialog>},
      {"TReplaceDialog", &Make<TReplaceDialog>},
#endif
#ifdef SCRIVORA_HAS_PRINT_DIALOGS
      {"TPrintDialog", &Make<TPrintDialog>},
      {"TPrinterSetupDialog", &Make<TPrinterSetupDialog>},
#endif
#ifdef SCRIVORA_HAS_FONT_DIALOG
      {"TFontDialog", &Make<TFontDialog>},
#endif
  };
  return classes;
}

}  // namespace

std::unique_ptr<TComponent> CreateComponent(const std::string& className, TForm* owner) {
  auto found = Classes().find(className);
  if (found == Classes().end()) throw EError("Classe inconnue : " + className);
  return found->second(owner);
}

}  // namespace platform

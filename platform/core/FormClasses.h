#pragma once
// The classes a stored form description may name, each with the header that
// declares it. One list for the two readers of a description: the runtime
// loader creates components from it, and the form compiler refuses at build
// time a class that is not in it. No Qt here: the compiler is built first.
#include <string_view>

#include "platform/core/FormLoader.h"

// X(class, header) for each class; the class is also its C++ name in platform::.
#define SCRIVORA_FORM_CLASSES(X) \
  X(TPanel, "platform/widgets/Controls.h") \
  X(TBitBtn, "platform/widgets/Controls.h") \
  X(TGroupBox, "platform/widgets/Controls.h") \
  X(TCheckBox, "platform/widgets/Controls.h") \
  X(TMemo, "platform/widgets/Memo.h") \
  X(TMainMenu, "platform/widgets/Menus.h") \
  X(TMenuItem, "platform/widgets/Menus.h") \
  X(TOpenDialog, "platform/dialogs/Dialogs.h") \
  X(TSaveDialog, "platform/dialogs/Dialogs.h") \
  X(TFindDialog, "platform/dialogs/FindDialog.h") \
  X(TReplaceDialog, "platform/dialogs/FindDialog.h") \
  X(TPrintDialog, "platform/dialogs/PrintDialogs.h") \
  X(TPrinterSetupDialog, "platform/dialogs/PrintDialogs.h") \
  X(TFontDialog, "platform/dialogs/FontDialog.h")

namespace platform {

// The forms of handler an event takes: the sender alone, or the sender and what
// the handler answers.
enum class THandlerShape { Notify, CloseQuery, Close };

// The shape of a handler bound to `event` of the form itself; the events of
// its components all take the sender alone.
constexpr THandlerShape FormEventShape(std::string_view event) {
  if (event == "OnCloseQuery") return THandlerShape::CloseQuery;
  if (event == "OnClose") return THandlerShape::Close;
  return THandlerShape::Notify;
}

// True for a setting that binds an event: On... with a handler's name as value.
inline bool IsEventSetting(const TFormSetting& setting) {
  const std::string_view name = setting.name;
  return setting.value.kind == TValue::Kind::Identifier && name.size() > 2 && name.substr(0, 2) == "On";
}

}  // namespace platform

#pragma once
// TFontDialog: chooses a typeface, size, style, effects and a colour (the
// theme's text colour or one of the 16 basic colours), starting from the
// attributes of its working font.
#include "platform/widgets/Component.h"
#include "platform/widgets/Font.h"

class QDialog;

namespace platform {

class TFontDialog : public TComponent {
 public:
  explicit TFontDialog(TOwnerForm* owner);

  // The working font: filled in before a run, holds the choice after a confirmed run.
  TFont& Font() { return font_; }
  // Runs the dialog modally; true when the user confirmed it.
  bool Execute();

  // Font.*, MinFontSize, MaxFontSize.
  void SetProperty(const std::string& property, const TValue& value) override;

 private:
  TFont font_;
  int minSize_ = 0;
  int maxSize_ = 0;
};

}  // namespace platform

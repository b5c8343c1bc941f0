#pragma once
// The configuration dialog: the editor font, the printer font and the printer.
#include <memory>

#include "config/ConfigForm.h"
#include "platform/widgets/Font.h"

// A font setting: refers to a font object it does not own (at start the
// editor's own font) until a font is chosen for it, then to a font object of
// its own holding the choice. Two settings never share a chosen font.
class TFontSetting {
 public:
  // Refers to `font` without owning it; drops a font chosen before.
  void Refer(platform::TFont& font);
  // Takes the attributes of `chosen` as a font object of its own.
  void Choose(const platform::TFont& chosen);
  platform::TFont& operator*() const { return *font_; }
  platform::TFont* operator->() const { return font_; }
  platform::TFont* Get() const { return font_; }
  bool OwnsFont() const { return owned_ != nullptr; }

 private:
  platform::TFont* font_ = nullptr;
  std::unique_ptr<platform::TFont> owned_;
};

// Its controls are the members of TFrmConfigBase, compiled from Config.form.
class TFrmConfig : public TFrmConfigBase<TFrmConfig> {
 public:
  TFrmConfig();
  ~TFrmConfig() override;

  void CmdSetupClick(platform::TComponent* Sender);
  void CmdEFontClick(platform::TComponent* Sender);
  void CmdPFontClick(platform::TComponent* Sender);

 private:
  // Runs the font dialog on `setting`'s attributes; a confirmed choice becomes its own.
  void ChooseFont(TFontSetting& setting);
};

// The configuration dialog, created hidden at start-up after the main window.
extern TFrmConfig* FrmConfig;
// The font the editor takes each time the configuration dialog closes.
extern TFontSetting EditorFont;
// The font the text is printed in.
extern TFontSetting PrinterFont;

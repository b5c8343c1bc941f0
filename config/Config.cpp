/*
 * Keeps the editor and printer fonts in global settings that outlive the dialog, whose font
 * buttons replace a setting only when the font dialog is confirmed.
 */
#include "Config.h"

using namespace platform;

TFrmConfig* FrmConfig = nullptr;
TFontSetting EditorFont;
TFontSetting PrinterFont;

void TFontSetting::Refer(TFont& font) {
  font_ = &font;
  owned_.reset();
}

void TFontSetting::Choose(const TFont& chosen) {
  // Copied before the old font is freed, so `chosen` may be the setting's own font.
  auto own = std::make_unique<TFont>();
  own->Assign(chosen);
  // Read before the move, which empties `own`.
  font_ = own.get();
  owned_ = std::move(own);
}

TFrmConfig::TFrmConfig() {
  LoadDescription();
}

TFrmConfig::~TFrmConfig() {
  if (FrmConfig == this) FrmConfig = nullptr;
}

void TFrmConfig::CmdSetupClick(TComponent*) { PrintSetup->Execute(); }

void TFrmConfig::ChooseFont(TFontSetting& setting) {
  // Dereferences the setting, so Refer or Choose must have run first.
  FontDialog->Font().Assign(*setting);
  if (FontDialog->Execute()) setting.Choose(FontDialog->Font());
}

void TFrmConfig::CmdEFontClick(TComponent*) { ChooseFont(EditorFont); }

void TFrmConfig::CmdPFontClick(TComponent*) { ChooseFont(PrinterFont); }

#pragma once
// Panels, glyph buttons, group boxes and check boxes.
#include <string>
#include <vector>

#include <QPixmap>

#include "platform/widgets/Command.h"
#include "platform/widgets/Component.h"

class QCheckBox;
class QGroupBox;
class QPushButton;

namespace platform {

class PanelWidget;

class TPanel : public TControl {
 public:
  explicit TPanel(TOwnerForm* owner);

  std::string Caption() const;
  void SetCaption(const std::string& caption);
  TBevelCut BevelOuter() const;
  TAlignment Alignment() const;
  int BorderWidth() const;

  void SetProperty(const std::string& property, const TValue& value) override;

 private:
  void SetAlign(TAlign align);
  void SetBevelOuter(TBevelCut cut);
  void SetBevelInner(TBevelCut cut);
  void SetBevelWidth(int width);
  void SetBorderWidth(int width);
  void SetAlignment(TAlignment alignment);
  PanelWidget* panel_;
};

// A push button showing a glyph: a bitmap of NumGlyphs square images side by
// side, the first drawn while enabled, the second while disabled. Its
// bottom-left pixel's colour is transparent. On a dark button face the glyph's
// dark outline gets a light halo, drawn again whenever the button's colours change.
// Bound to a handler, it is a face of that command: its Enabled is the command's.
class TBitBtn : public TControl, public TCommandFace {
 public:
  explicit TBitBtn(TOwnerForm* owner);

  bool Enabled() const override { return FaceEnabled(); }
  void SetEnabled(bool enabled) override { SetFaceEnabled(enabled); }
  const std::string& FaceName() const override { return Name(); }

  QPushButton* Button() const;
  std::string Caption() const;
  void SetCaption(const std::string& caption);
  const std::string& GlyphName() const { return glyph_; }
  int ModalResult() const { return modalResult_; }
  // Presses the button as a click would.
  void Click();

  void SetProperty(const std::string& property, const TValue& value) override;
  void BindEvent(const std::string& event, TNotifyEvent handler) override;
  void Loaded() override;

 protected:
  void ShowEnabled(bool enabled) override { TControl::SetEnabled(enabled); }
  bool ShowsEnabled() const override { return TControl::Enabled(); }

 private:
  // Makes the button the stock one of `kind`.
  void SetKind(TBitBtnKind kind);
  void LoadGlyph();
  std::string glyph_;
  int numGlyphs_ = 1;
  int modalResult_ = 0;
  bool cancel_ = false;
  TNotifyEvent onClick_;
};

class TGroupBox : public TControl {
 public:
  explicit TGroupBox(TOwnerForm* owner);
  std::string Caption() const;
  void SetCaption(const std::string& caption);
  void SetProperty(const std::string& property, const TValue& value) override;

 private:
  QGroupBox* box_;
};

class TCheckBox : public TControl {
 public:
  explicit TCheckBox(TOwnerForm* owner);
  std::string Caption() const;
  void SetCaption(const std::string& caption);
  bool Checked() const;
  void SetChecked(bool checked);
  void SetProperty(const std::string& property, const TValue& value) override;

 private:
  QCheckBox* check_;
};

// The glyph images of a bitmap: the pixmap split into `count` square images,
// with the bottom-left pixel's colour made transparent.
std::vector<QPixmap> SplitGlyph(const std::string& resource, int count);

}  // namespace platform

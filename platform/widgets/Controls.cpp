#include "platform/widgets/Controls.h"

#include <utility>

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QKeySequence>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include "platform/core/Error.h"
#include "platform/widgets/QtText.h"

namespace platform {

// A panel drawn with classic 3D bevels and an optional caption inside its border.
class PanelWidget : public QWidget {
 public:
  QString caption;
  TBevelCut outer = TBevelCut::bvRaised;
  TBevelCut inner = TBevelCut::bvNone;
  int bevelWidth = 1;
  int borderWidth = 0;
  TAlignment alignment = TAlignment::taCenter;
  bool alignedBottom = false;  // along the bottom of its form

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // r shrinks at each step, as DrawBevel takes it by reference and leaves the area inside the
    // bevel. For a 100 by 20 panel with bevelWidth 1, borderWidth 2 and both bevels drawn, it
    // becomes 98 by 18, then 94 by 14, then 92 by 12, and the caption gets 88 of that width.
    QRect r = rect();
    p.fillRect(r, palette().window());
    DrawBevel(p, r, outer);
    r.adjust(borderWidth, borderWidth, -borderWidth, -borderWidth);
    DrawBevel(p, r, inner);
    if (caption.isEmpty()) return;
    Qt::Alignment h = alignment == TAlignment::taLeftJustify   ? Qt::AlignLeft
                      : alignment == TAlignment::taRightJustify ? Qt::AlignRight
                                                                : Qt::AlignHCenter;
    p.setPen(palette().windowText().color());
    p.drawText(r.adjusted(2, 0, -2, 0), int(h | Qt::AlignVCenter) | Qt::TextSingleLine, caption);
  }

 private:
  void DrawBevel(QPainter& p, QRect& r, TBevelCut cut) {
    if (cut == TBevelCut::bvNone) return;
    QColor light = palette().light().color();
    QColor dark = palette().dark().color();
    QColor topLeft = cut == TBevelCut::bvRaised ? light : dark;
    QColor bottomRight = cut == TBevelCut::bvRaised ? dark : light;
    // Each turn draws a one-pixel frame and moves inwards. The bottom and right lines come last,
    // so they take the two corners they share with the top and left ones. A bevelWidth of 0 draws
    // nothing and leaves r as it was.
    for (int i = 0; i < bevelWidth; ++i) {
      p.setPen(topLeft);
      p.drawLine(r.left(), r.top(), r.right(), r.top());
      p.drawLine(r.left(), r.top(), r.left(), r.bottom());
      p.setPen(bottomRight);
      p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
      p.drawLine(r.right(), r.top(), r.right(), r.bottom());
      r.adjust(1, 1, -1, -1);
    }
  }
};

namespace {

// A panel along the bottom of its form is the window's status bar; a panel with
// a caption reads as a label named by it (see SetCaption), so a screen reader
// reads the line count instead of an unnamed filler; a panel of buttons is the
// window's tool bar; any other panel is a plain container.
class PanelAccessible : public QAccessibleWidget {
 public:
  explicit PanelAccessible(PanelWidget* panel) : QAccessibleWidget(panel), panel_(panel) {}
  QAccessible::Role role() const override {
    if (panel_->alignedBottom) return QAccessible::StatusBar;
    if (!panel_->caption.isEmpty()) return QAccessible::StaticText;
    for (const QObject* child : panel_->children())
      if (qobject_cast<const QAbstractButton*>(child)) return QAccessible::ToolBar;
    return QAccessible::Pane;
  }

 private:
  PanelWidget* panel_;
};

// A glyph button reads as a push button that says its hint once: as its name
// when it has no caption, never again as its description, which Qt takes from
// the tooltip (a screen reader would read "Couper Couper").
class GlyphButtonAccessible : public QAccessibleWidget {
 public:
  explicit GlyphButtonAccessible(QPushButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

  QString text(QAccessible::Text t) const override {
    switch (t) {
      case QAccessible::Name: {
        QString name = button()->accessibleName();
        if (name.isEmpty()) name = WithoutMnemonic(button()->text());
        return name.isEmpty() ? button()->toolTip() : name;
      }
      case QAccessible::Description: {
        const QString description = button()->accessibleDescription();
        if (!description.isEmpty()) return description;
        return button()->toolTip() == text(QAccessible::Name) ? QString() : button()->toolTip();
      }
      case QAccessible::Accelerator:
        return QKeySequence::mnemonic(button()->text()).toString(QKeySequence::NativeText);
      default:
        return QAccessibleWidget::text(t);
    }
  }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.pressed = button()->isDown();
    state.defaultButton = button()->isDefault();
    return state;
  }
  QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }
  void doAction(const QString& action) override {
    // As a click, once the handler's turn comes: never inside the reader's call.
    if (action == pressAction()) {
      if (button()->isEnabled()) button()->animateClick();
      return;
    }
    QAccessibleWidget::doAction(action);
  }

 private:
  // Read from the object each time, as Qt's own interfaces do: the button may be gone.
  QPushButton* button() const { return static_cast<QPushButton*>(object()); }
};

QAccessibleInterface* ControlsAccessibleFactory(const QString&, QObject* object);

// The interfaces above, for every panel and glyph button; installed once.
void ReadControlsAsTheyLook() {
  static const bool installed = (QAccessible::installFactory(ControlsAccessibleFactory), true);
  (void)installed;
}

}  // namespace

TPanel::TPanel(TOwnerForm* owner) : TControl(owner, new PanelWidget), panel_(static_cast<PanelWidget*>(Widget())) {
  ReadControlsAsTheyLook();
}

std::string TPanel::Caption() const { return U(panel_->caption); }

void TPanel::SetCaption(const std::string& caption) {
  // Each keystroke sets the line count again: the same caption repaints nothing.
  QString text = Q(caption);
  if (text == panel_->caption) return;
  panel_->caption = std::move(text);
  // Qt tells an attached screen reader when the name changes.
  panel_->setAccessibleName(panel_->caption);
  panel_->update();
}

TBevelCut TPanel::BevelOuter() const { return panel_->outer; }
TAlignment TPanel::Alignment() const { return panel_->alignment; }
int TPanel::BorderWidth() const { return panel_->borderWidth; }

void TPanel::SetAlign(TAlign align) {
  panel_->alignedBottom = align == TAlign::alBottom;
  if (Owner()) Owner()->SetControlAlign(this, align);
}
void TPanel::SetBevelOuter(TBevelCut cut) { panel_->outer = cut; }
void TPanel::SetBevelInner(TBevelCut cut) { panel_->inner = cut; }
void TPanel::SetBevelWidth(int width) { panel_->bevelWidth = width; }
void TPanel::SetBorderWidth(int width) { panel_->borderWidth = width; }
void TPanel::SetAlignment(TAlignment alignment) { panel_->alignment = alignment; }

void TPanel::SetProperty(const std::string& property, const TValue& value) {
  static const TPropertyTable<TPanel> table{SCRIVORA_TPANEL(SCRIVORA_SETTER, SCRIVORA_IGNORED, SCRIVORA_NO_ENTRY)};
  if (!table.Apply(*this, property, value)) TControl::SetProperty(property, value);
}

// Cuts a horizontal strip into `count` pictures of equal width, left to right. A 32-pixel strip
// with a count of 2 gives two of 16; at 33 pixels the division rounds down and the last column is
// dropped. A count of 0 yields an empty list, the max only keeping the division valid.
std::vector<QPixmap> SplitGlyph(const std::string& resource, int count) {
  QImage image(":/glyphs/" + Q(resource));
  if (image.isNull()) throw EError("Image introuvable : " + resource);
  image = image.convertToFormat(QImage::Format_ARGB32);
  // The bottom left pixel gives the see-through colour for the whole strip, not just the first
  // picture. It is copied before the loop because the loop clears that pixel too, and the rest of
  // its row is still to be compared.
  QRgb transparent = image.pixel(0, image.height() - 1);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) == transparent) image.setPixel(x, y, qRgba(0, 0, 0, 0));
  std::vector<QPixmap> pieces;
  int width = image.width() / std::max(1, count);
  for (int i = 0; i < count; ++i)
    pieces.push_back(QPixmap::fromImage(image.copy(i * width, 0, width, image.height())));
  return pieces;
}

namespace {

// Below this grey a glyph's pixel is as dark as a dark face (black, navy,
// maroon, blue): the outline colours that vanish on it.
constexpr int kOutlineGrey = 64;

bool IsDark(const QColor& color) { return qGray(color.rgb()) < 128; }

// The glyph with a halo of `halo` in each transparent pixel next to a dark one;
// the glyph's own pixels stay as stored.
QPixmap WithHalo(const QPixmap& glyph, const QColor& halo) {
  const QImage in = glyph.toImage().convertToFormat(QImage::Format_ARGB32);
  // Neighbours are read from `in` while the halo goes into `out`, so a new halo pixel cannot pass
  // for a dark one and the rim stays one pixel wide whatever colour is given.
  QImage out = in;
  auto darkAt = [&in](int x, int y) {
    if (x < 0 || y < 0 || x >= in.width() || y >= in.height()) return false;
    const QRgb p = in.pixel(x, y);
    // qGray weighs the channels as (11r + 16g + 5b) / 32. Pure blue gives 1275 / 32 = 39 and
    // counts as dark; pure red gives 2805 / 32 = 87 and does not. Partly transparent pixels never
    // count.
    return qAlpha(p) == 255 && qGray(p) < kOutlineGrey;
  };
  for (int y = 0; y < in.height(); ++y)
    for (int x = 0; x < in.width(); ++x) {
      if (qAlpha(in.pixel(x, y)) != 0) continue;
      bool nextToDark = false;
      for (int dy = -1; dy <= 1 && !nextToDark; ++dy)
        for (int dx = -1; dx <= 1 && !nextToDark; ++dx) nextToDark = darkAt(x + dx, y + dy);
      if (nextToDark) out.setPixelColor(x, y, halo);
    }
  return QPixmap::fromImage(out);
}

// A push button that draws its glyph for the colours it has, again whenever
// they change (a theme, a palette).
class GlyphButton : public QPushButton {
 public:
  // The glyph's images as stored: enabled, then disabled if there is one.
  void SetGlyph(std::vector<QPixmap> pieces) {
    pieces_ = std::move(pieces);
    // The first piece sets the icon size, so the list must hold at least one; the NumGlyphs
    // setting refuses a count below 1.
    setIconSize(pieces_[0].size());
    ShowGlyph();
  }

 protected:
  void changeEvent(QEvent* event) override {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) ShowGlyph();
  }

 private:
  void ShowGlyph() {
    if (pieces_.empty()) return;
    const bool halo = IsDark(palette().color(QPalette::Button));
    // The theme's text colour on its face, softened so that the halo reads as
    // a rim rather than a second outline.
    QColor rim = palette().color(QPalette::ButtonText);
    rim.setAlpha(170);
    // Each drawing starts from the stored pieces, so halos do not pile up and a return to a light
    // face gives the plain glyph again.
    auto draw = [&](const QPixmap& glyph) { return halo ? WithHalo(glyph, rim) : glyph; };
    QIcon icon;
    icon.addPixmap(draw(pieces_[0]), QIcon::Normal);
    // A single picture is registered for the disabled state too; otherwise Qt would derive a
    // greyed version of it.
    icon.addPixmap(draw(pieces_.size() > 1 ? pieces_[1] : pieces_[0]), QIcon::Disabled);
    setIcon(icon);
  }

  std::vector<QPixmap> pieces_;
};

QAccessibleInterface* ControlsAccessibleFactory(const QString&, QObject* object) {
  if (auto* panel = dynamic_cast<PanelWidget*>(object)) return new PanelAccessible(panel);
  if (auto* button = dynamic_cast<GlyphButton*>(object)) return new GlyphButtonAccessible(button);
  return nullptr;
}

}  // namespace

TBitBtn::TBitBtn(TOwnerForm* owner) : TControl(owner, new GlyphButton) {
  ReadControlsAsTheyLook();
  QObject::connect(Button(), &QPushButton::clicked, Button(), [this] { Click(); });
}

QPushButton* TBitBtn::Button() const { return static_cast<QPushButton*>(Widget()); }

std::string TBitBtn::Caption() const { return U(Button()->text()); }
void TBitBtn::SetCaption(const std::string& caption) { Button()->setText(Q(caption)); }

void TBitBtn::Click() {
  // The handler runs before the modal result is set, so its work is done by the time a modal form
  // is told to close. A modalResult_ of 0 leaves the form open.
  if (onClick_) onClick_(this);
  if (modalResult_ != 0 && Owner()) Owner()->SetModalResult(modalResult_);
}

void TBitBtn::SetKind(TBitBtnKind) {
  cancel_ = true;
  modalResult_ = 2;
  SetCaption("Annuler");
  if (glyph_.empty()) glyph_ = "annuler.bmp";
  numGlyphs_ = 2;
}

void TBitBtn::SetProperty(const std::string& property, const TValue& value) {
  static const TPropertyTable<TBitBtn> table{SCRIVORA_TBITBTN(SCRIVORA_SETTER, SCRIVORA_IGNORED, SCRIVORA_NO_ENTRY)};
  if (!table.Apply(*this, property, value)) TControl::SetProperty(property, value);
}

void TBitBtn::BindEvent(const std::string& event, TNotifyEvent handler) {
  static const TEventTable<TBitBtn> table{SCRIVORA_TBITBTN(SCRIVORA_NO_ENTRY, SCRIVORA_NO_ENTRY, SCRIVORA_BINDER)};
  if (!table.Bind(*this, event, handler)) UnknownEvent(event);
}

void TBitBtn::Loaded() {
  // In a dialog, an auto-default button becomes the one that Enter presses once it has the focus;
  // this turns that off.
  Button()->setAutoDefault(false);
  // A glyph alone says nothing to a screen reader: its hint is its name.
  if (Button()->text().isEmpty() && Button()->accessibleName().isEmpty())
    Button()->setAccessibleName(Button()->toolTip());
  // The strip is cut here because the glyph's name and its picture count are separate settings
  // that may come in either order. A picture that cannot be found throws from here.
  if (!glyph_.empty()) LoadGlyph();
  // Set after the caption, because setText replaces a button's shortcut.
  if (cancel_) Button()->setShortcut(QKeySequence(Qt::Key_Escape));
}

void TBitBtn::LoadGlyph() {
  static_cast<GlyphButton*>(Button())->SetGlyph(SplitGlyph(glyph_, numGlyphs_));
}

// The base constructor has already stored the new widget when box_ is initialised from Widget(),
// so the cast is to the type just created.
TGroupBox::TGroupBox(TOwnerForm* owner) : TControl(owner, new QGroupBox), box_(static_cast<QGroupBox*>(Widget())) {}

std::string TGroupBox::Caption() const { return U(box_->title()); }

void TGroupBox::SetCaption(const std::string& caption) { box_->setTitle(Q(caption)); }

void TGroupBox::SetProperty(const std::string& property, const TValue& value) {
  static const TPropertyTable<TGroupBox> table{SCRIVORA_TGROUPBOX(SCRIVORA_SETTER, SCRIVORA_IGNORED, SCRIVORA_NO_ENTRY)};
  if (!table.Apply(*this, property, value)) TControl::SetProperty(property, value);
}

TCheckBox::TCheckBox(TOwnerForm* owner) : TControl(owner, new QCheckBox), check_(static_cast<QCheckBox*>(Widget())) {}

std::string TCheckBox::Caption() const { return U(check_->text()); }
bool TCheckBox::Checked() const { return check_->isChecked(); }
// Setting the state the box already has changes nothing, and Qt then emits no toggled signal.
void TCheckBox::SetChecked(bool checked) { check_->setChecked(checked); }

void TCheckBox::SetCaption(const std::string& caption) { check_->setText(Q(caption)); }

void TCheckBox::SetProperty(const std::string& property, const TValue& value) {
  static const TPropertyTable<TCheckBox> table{SCRIVORA_TCHECKBOX(SCRIVORA_SETTER, SCRIVORA_IGNORED, SCRIVORA_NO_ENTRY)};
  if (!table.Apply(*this, property, value)) TControl::SetProperty(property, value);
}

}  // namespace platform

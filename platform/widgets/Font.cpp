/*
 * Holds a font's attributes and turns them, and colour values, into Qt fonts and palettes. Setters
 * store their value and then call OnChange, even when the value is the one already held. Height
 * and point size are two records of one size: setting either recomputes the other, so neither may
 * be written alone.
 */
#include "platform/widgets/Font.h"

#include <QApplication>
#include <QWidget>

#include <cmath>

#include "platform/widgets/Component.h"
#include "platform/core/Error.h"
#include "platform/core/FormLoader.h"
#include "platform/widgets/QtText.h"

namespace platform {

std::uint32_t ColorFromIdentifier(const std::string& identifier) {
  if (identifier == "clWindowText") return kWindowTextColor;
  for (const TNamedColor& c : kBasicColors)
    if (identifier == c.identifier) return c.value;
  throw EError("Couleur inconnue : " + identifier);
}

void ShowTextColor(QWidget& widget, std::uint32_t color,
                   std::initializer_list<QPalette::ColorRole> roles) {
  QPalette palette = widget.palette();
  // Read afresh from the application, not the widget, so that going back to kWindowTextColor
  // undoes a colour set earlier.
  const QPalette base = QApplication::palette(&widget);
  for (QPalette::ColorRole role : roles)
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
      palette.setColor(group, role,
                       color == kWindowTextColor ? base.color(group, role) : QColorFromBgr(color));
  widget.setPalette(palette);
}

bool TFont::SetProperty(const std::string& property, const TValue& value) {
  static const TPropertyTable<TFont> table{SCRIVORA_TFONT(SCRIVORA_SETTER, SCRIVORA_IGNORED, SCRIVORA_NO_ENTRY)};
  return table.Apply(*this, property, value);
}

void TFont::SetColorIdentifier(const std::string& identifier) { SetColor(ColorFromIdentifier(identifier)); }

void TFont::Assign(const TFont& source) {
  // Assigning a font to itself raises no OnChange.
  if (&source == this) return;
  name_ = source.name_;
  height_ = source.height_;
  points_ = source.points_;
  style_ = source.style_;
  color_ = source.color_;
  // The fields are copied directly rather than through the setters, so OnChange runs once, with
  // the whole font in place; the source's OnChange is not copied.
  Changed();
}

void TFont::SetName(const std::string& name) {
  name_ = name;
  Changed();
}

void TFont::SetHeight(int height) {
  height_ = height;
  points_ = std::abs(height) * 72.0 / kPixelsPerInch;
  Changed();
}

void TFont::SetSize(int points) { SetPointSizeF(points); }

void TFont::SetPointSizeF(double points) {
  points_ = points;
  // 10 points make 13.33 pixels, so height_ becomes -13 while points_ stays 10; SetHeight(-13)
  // would give 9.75 points.
  height_ = -static_cast<int>(std::lround(points * kPixelsPerInch / 72.0));
  Changed();
}

void TFont::SetStyle(TFontStyles style) {
  style_ = style;
  Changed();
}

void TFont::SetColor(std::uint32_t color) {
  color_ = color;
  Changed();
}

QFont TFont::ToQFont() const {
  QFont font(Q(name_));
  // Qt takes only pixel sizes above 0, so a height of 0 becomes 1; the sign is dropped.
  font.setPixelSize(std::max(1, std::abs(height_)));
  font.setBold(style_.bold);
  font.setItalic(style_.italic);
  font.setUnderline(style_.underline);
  font.setStrikeOut(style_.strikeOut);
  return font;
}

bool TFont::SameAttributes(const TFont& other) const {
  // Both sizes are compared, since equal heights can come from different point sizes.
  return name_ == other.name_ && height_ == other.height_ && points_ == other.points_ &&
         style_ == other.style_ && color_ == other.color_;
}

void TFont::Changed() {
  if (OnChange) OnChange();
}

}  // namespace platform

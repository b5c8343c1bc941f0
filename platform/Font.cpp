/*
 * Keeps a font's attributes and converts them to and from QFont. The size is held twice, as a
 * height in pixels and as exact points, and whatever sets one recomputes the other. Each change
 * ends in Changed(), which calls OnChange if set, even when the new value equals the old.
 */
#include "Font.h"

#include <cmath>

#include "QtText.h"

namespace platform {

void TFont::Assign(const TFont& source) {
  if (&source == this) return;
  name_ = source.name_;
  height_ = source.height_;
  points_ = source.points_;
  style_ = source.style_;
  color_ = source.color_;
  Changed();
}

void TFont::SetName(const std::string& name) {
  name_ = name;
  Changed();
}

// At 96 pixels per inch, -13 gives 9.75 points, which Size() rounds to 10.
void TFont::SetHeight(int height) {
  height_ = height;
  points_ = std::abs(height) * 72.0 / kPixelsPerInch;
  Changed();
}

int TFont::Size() const { return static_cast<int>(std::lround(points_)); }

void TFont::SetSize(int points) { SetPointSizeF(points); }

void TFont::SetPointSizeF(double points) {
  points_ = points;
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
  // Qt refuses a pixel size of zero or less, hence the floor of 1.
  font.setPixelSize(std::max(1, std::abs(height_)));
  font.setBold(style_.bold);
  font.setItalic(style_.italic);
  font.setUnderline(style_.underline);
  font.setStrikeOut(style_.strikeOut);
  return font;
}

void TFont::FromQFont(const QFont& font) {
  name_ = U(font.family());
  // Qt reports -1 points for a font sized in pixels. The colour stays, as QFont has none.
  if (font.pointSizeF() > 0) {
    points_ = font.pointSizeF();
    height_ = -static_cast<int>(std::lround(points_ * kPixelsPerInch / 72.0));
  } else {
    height_ = -font.pixelSize();
    points_ = font.pixelSize() * 72.0 / kPixelsPerInch;
  }
  style_ = {font.bold(), font.italic(), font.underline(), font.strikeOut()};
  Changed();
}

bool TFont::SameAttributes(const TFont& other) const {
  return name_ == other.name_ && height_ == other.height_ && points_ == other.points_ &&
         style_ == other.style_ && color_ == other.color_;
}

void TFont::Changed() {
  if (OnChange) OnChange();
}

}  // namespace platform

#pragma once
// TFont: a font object with typeface, height, style and colour. Assignment
// copies every attribute; the control that owns a font object follows it.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include <QColor>
#include <QFont>
#include <QPalette>

#include "platform/core/Colors.h"

class QWidget;

namespace platform {

struct TValue;

struct TFontStyles {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  bool operator==(const TFontStyles&) const = default;
};

// The Qt colour of a 0x00BBGGRR colour value.
inline QColor QColorFromBgr(std::uint32_t bgr) {
  return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                static_cast<int>((bgr >> 16) & 0xFF));
}

// The value of a colour identifier of a form description: a basic colour's, or
// kWindowTextColor for clWindowText. Throws EError when unknown.
std::uint32_t ColorFromIdentifier(const std::string& identifier);

// Shows `color` in the `roles` of the widget's palette, in every colour group;
// kWindowTextColor shows the application palette's own colours there.
void ShowTextColor(QWidget& widget, std::uint32_t color,
                   std::initializer_list<QPalette::ColorRole> roles);

class TFont {
 public:
  // Pixels per inch of the designed forms: Size (points) = -Height * 72 / 96.
  static constexpr int kPixelsPerInch = 96;

  TFont() = default;
  TFont(const TFont&) = delete;
  TFont& operator=(const TFont&) = delete;

  // Copies every attribute of `source`.
  void Assign(const TFont& source);

  const std::string& Name() const { return name_; }
  void SetName(const std::string& name);
  // Negative: the character height in pixels; positive: the cell height. Setting
  // it sets the size to the points that many pixels make at the designed resolution.
  int Height() const { return height_; }
  void SetHeight(int height);
  // Sets the size in whole points, kept as they are; the height becomes the
  // nearest whole pixels at the designed resolution.
  void SetSize(int points);
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles style);
  // The colour of the text: 0x00BBGGRR, or kWindowTextColor.
  std::uint32_t Color() const { return color_; }
  void SetColor(std::uint32_t color);

  // The Qt font at the designed resolution (pixel size from Height).
  QFont ToQFont() const;
  // The size in points as kept, for devices of another resolution: a size chosen
  // in points is printed in those points, not in the whole pixels shown at 96 ppi.
  double PointSizeF() const { return points_; }
  // Sets the size in points, which may be fractional.
  void SetPointSizeF(double points);

  // Raised after any attribute changed.
  std::function<void()> OnChange;

  bool SameAttributes(const TFont& other) const;

  // Applies a Font.Name, Font.Height, Font.Color or Font.Style setting of a form
  // description (Font.Style takes only the empty set); returns false for any
  // other property. Throws EError on a value it does not take.
  bool SetProperty(const std::string& property, const TValue& value);

 private:
  // The colour a description names (clRed, clWindowText).
  void SetColorIdentifier(const std::string& identifier);
  void Changed();
  std::string name_ = "Arial";
  int height_ = -13;
  double points_ = 9.75;  // what height_ -13 makes at 96 ppi
  TFontStyles style_;
  std::uint32_t color_ = kWindowTextColor;
};

}  // namespace platform

#pragma once
// The colours a form description names, without Qt: the 16 basic colours and
// the system's window-text colour.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

// One of the 16 basic colours: its identifier in a form description, the name
// the font dialog shows for it and its 0x00BBGGRR value.
struct TNamedColor {
  const char* identifier;
  const char* name;
  std::uint32_t value;
};

// The 16 basic colours, black first.
inline constexpr TNamedColor kBasicColors[] = {
    {"clBlack", "Noir", 0x000000},          {"clMaroon", "Bordeaux", 0x000080},
    {"clGreen", "Vert", 0x008000},          {"clOlive", "Vert olive", 0x008080},
    {"clNavy", "Bleu marine", 0x800000},    {"clPurple", "Pourpre", 0x800080},
    {"clTeal", "Bleu sarcelle", 0x808000},  {"clGray", "Gris", 0x808080},
    {"clSilver", "Argent", 0xC0C0C0},       {"clRed", "Rouge", 0x0000FF},
    {"clLime", "Vert citron", 0x00FF00},    {"clYellow", "Jaune", 0x00FFFF},
    {"clBlue", "Bleu", 0xFF0000},           {"clFuchsia", "Fuchsia", 0xFF00FF},
    {"clAqua", "Cyan", 0xFFFF00},           {"clWhite", "Blanc", 0xFFFFFF},
};

// clWindowText: the system's window-text colour, which the theme shows (light on
// a dark theme), not a colour of its own. Outside the 0x00BBGGRR values; its
// colour bits are black, what it prints in on paper.
inline constexpr std::uint32_t kWindowTextColor = 0xFF000000;

// Every colour identifier of a description: clWindowText, then the basic colours'.
inline constexpr auto kColorIdentifiers = [] {
  std::array<std::string_view, std::size(kBasicColors) + 1> names{"clWindowText"};
  for (std::size_t i = 0; i < std::size(kBasicColors); ++i) names[i + 1] = kBasicColors[i].identifier;
  return names;
}();

}  // namespace platform

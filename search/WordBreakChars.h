#pragma once
// The byte values that end a word: everything but the ASCII digits and letters.
#include <array>
#include <cstdint>

namespace detail {
constexpr std::array<std::uint8_t, 32> MakeWordBreakChars() {
  std::array<std::uint8_t, 32> set{};
  for (int v = 0; v < 256; ++v) {
    const bool wordChar = (v >= '0' && v <= '9') || (v >= 'A' && v <= 'Z') || (v >= 'a' && v <= 'z');
    if (!wordChar) set[v / 8] = static_cast<std::uint8_t>(set[v / 8] | (1u << (v % 8)));
  }
  return set;
}
}  // namespace detail

// 256 bits in 32 bytes: bit (v mod 8) of byte (v div 8) stands for byte value v.
// The zero byte is a member, so a terminating zero acts as a word break.
inline constexpr std::array<std::uint8_t, 32> WordBreakChars = detail::MakeWordBreakChars();

// True when byte v is a member of WordBreakChars.
inline constexpr bool IsWordBreak(std::uint8_t v) {
  return (WordBreakChars[v >> 3] >> (v & 7)) & 1u;
}

#pragma once
// The options the find and replace dialogs carry: a set of 13 flags stored as
// 16 bits, member n being bit n.
#include <cstdint>
#include <initializer_list>

#include "platform/core/NamedEnum.h"

// The members, each named in a description as written here.
#define SCRIVORA_FIND_OPTIONS(X)                                              \
  X(frDown)             /* search towards the end; clear: towards the start */ \
  X(frFindNext)         /* the find-next button raised the event */            \
  X(frHideMatchCase)                                                          \
  X(frHideWholeWord)                                                          \
  X(frHideUpDown)                                                             \
  X(frMatchCase)        /* letters must match in case */                       \
  X(frDisableMatchCase)                                                       \
  X(frDisableUpDown)                                                          \
  X(frDisableWholeWord)                                                       \
  X(frReplace)          /* the replace button raised the event */              \
  X(frReplaceAll)       /* the replace-all button raised the event */          \
  X(frWholeWord)        /* only whole words match */                           \
  X(frShowHelp)
SCRIVORA_NAMED_ENUM(TFindOption, std::uint8_t, SCRIVORA_FIND_OPTIONS)

class TFindOptions {
 public:
  // Bits 13 to 15 hold no member and are always clear.
  static constexpr std::uint16_t kValidBits = (1u << 13) - 1;

  constexpr TFindOptions() = default;
  constexpr TFindOptions(std::initializer_list<TFindOption> members) {
    for (TFindOption m : members) Include(m);
  }

  // The set whose stored value is `bits`, bits 13 to 15 dropped.
  static constexpr TFindOptions FromBits(std::uint16_t bits) {
    TFindOptions s;
    s.bits_ = bits & kValidBits;
    return s;
  }
  constexpr std::uint16_t Bits() const { return bits_; }

  constexpr bool Contains(TFindOption m) const { return (bits_ & Bit(m)) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr TFindOptions& Include(TFindOption m) {
    bits_ = static_cast<std::uint16_t>(bits_ | Bit(m));
    return *this;
  }
  constexpr TFindOptions& Exclude(TFindOption m) {
    bits_ = static_cast<std::uint16_t>(bits_ & ~Bit(m));
    return *this;
  }
  // Includes m when `on`, excludes it otherwise.
  constexpr TFindOptions& Set(TFindOption m, bool on) { return on ? Include(m) : Exclude(m); }

  constexpr TFindOptions operator|(TFindOptions other) const {
    return FromBits(static_cast<std::uint16_t>(bits_ | other.bits_));
  }
  constexpr TFindOptions operator|(TFindOption m) const { return *this | TFindOptions{m}; }
  constexpr TFindOptions& operator|=(TFindOptions other) { return *this = *this | other; }
  constexpr bool operator==(const TFindOptions&) const = default;

 private:
  static constexpr std::uint16_t Bit(TFindOption m) {
    return static_cast<std::uint16_t>(1u << static_cast<unsigned>(m));
  }
  std::uint16_t bits_ = 0;
};

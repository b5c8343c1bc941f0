#pragma once
// Enumerations whose members a stored form description names: one list gives
// the C++ members and the names, in the same order, so that a member is its
// name's position.
#include <span>
#include <string_view>

#define SCRIVORA_ENUM_MEMBER(member) member,
#define SCRIVORA_ENUM_NAME(member) #member,

// enum class TYPE : BASE with the members of LIST(X) (X(member) for each), and
// EnumNames(TYPE), found by argument-dependent lookup: their names, in order.
#define SCRIVORA_NAMED_ENUM(TYPE, BASE, LIST)                                    \
  enum class TYPE : BASE { LIST(SCRIVORA_ENUM_MEMBER) };                         \
  inline constexpr std::string_view TYPE##Names[] = {LIST(SCRIVORA_ENUM_NAME)};  \
  constexpr std::span<const std::string_view> EnumNames(TYPE) { return TYPE##Names; }

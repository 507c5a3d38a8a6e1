#pragma once
// Occurrence: how a clause of a boolean query takes part in a match.
#include <cstdint>
#include <string_view>

namespace orvalin {

enum class Occurrence : std::uint8_t {
  Should = 0,   // optional, or one of a required number
  Must = 1,     // every match holds it
  MustNot = 2,  // no match holds it
};

// "Should", "Must" or "MustNot", as debug texts show it.
constexpr std::string_view occurrence_name(Occurrence occur) {
  switch (occur) {
    case Occurrence::Should:
      return "Should";
    case Occurrence::Must:
      return "Must";
    case Occurrence::MustNot:
      return "MustNot";
  }
  return "?";
}

}  // namespace orvalin

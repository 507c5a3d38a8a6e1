/*
 * Removes fixed phrases from a token list in one pass from left to right. At each position
 * drop_idle_asides asks aside_length how many tokens to skip, and keeps the token when the answer
 * is 0.
 */
#include "src/answer/words/idle_asides.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace tolvaran {
namespace {

// Each aside as its words; "*" stands for any one word ("for no apparent reason").
constexpr std::array<std::array<std::string_view, 4>, 8> kAsides{{
    {"for", "no", "reason", ""},
    {"for", "no", "*", "reason"},
    {"do", "not", "know", "why"},
    {"not", "sure", "why", ""},
    {"no", "idea", "why", ""},
    {"dunno", "why", "", ""},
    {"no", "reason", "at", "all"},
    {"for", "some", "reason", ""},
}};

// Returns the length of the first aside in table order that starts at `at`. The "" entries only
// pad the shorter rows.
std::size_t aside_length(std::span<const std::string> tokens, std::size_t at) {
  for (const auto& aside : kAsides) {
    std::size_t length = 0;
    while (length < aside.size() && !aside[length].empty()) ++length;
    // Keeps tokens[at + i] within range near the end of the list.
    if (at + length > tokens.size()) continue;
    bool matches = true;
    // "for no apparent reason" fails the first row at "apparent", then matches the second through
    // "*" and gives 4.
    for (std::size_t i = 0; i < length && matches; ++i) matches = aside[i] == "*" || tokens[at + i] == aside[i];
    if (matches) return length;
  }
  return 0;
}

}  // namespace

std::vector<std::string> drop_idle_asides(std::vector<std::string> tokens) {
  std::vector<std::string> kept;
  kept.reserve(tokens.size());
  for (std::size_t at = 0; at < tokens.size();) {
    if (const std::size_t length = aside_length(tokens, at); length > 0) {
      at += length;
      continue;
    }
    // Moving out is harmless to later matching, which reads only from `at` onwards.
    kept.push_back(std::move(tokens[at++]));
  }
  return kept;
}

}  // namespace tolvaran

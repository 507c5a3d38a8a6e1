#pragma once

#include <string_view>

// Single function words that more than one reading of a question looks for, spelled once.
namespace tolvaran::function_words {

inline constexpr std::string_view kAfter = "after";
inline constexpr std::string_view kAnd = "and";
inline constexpr std::string_view kCan = "can";
inline constexpr std::string_view kFor = "for";
inline constexpr std::string_view kFrom = "from";
inline constexpr std::string_view kNot = "not";
inline constexpr std::string_view kOf = "of";
inline constexpr std::string_view kOn = "on";
inline constexpr std::string_view kOr = "or";
inline constexpr std::string_view kThe = "the";
inline constexpr std::string_view kTo = "to";
inline constexpr std::string_view kWhat = "what";
inline constexpr std::string_view kWith = "with";
// The ending of a verb's "-ing" form: "throwing", "feeling".
inline constexpr std::string_view kGerundEnding = "ing";

}  // namespace tolvaran::function_words

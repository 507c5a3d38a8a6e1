#include "tools/wordnet/indefinite_article.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <span>
#include <string>

namespace tolvaran::wordnet {
namespace {

// Starts spoken with a consonant sound though written with a vowel: "you" ("unicorn", "usual",
// "euro") and "wun" ("one").
constexpr auto kVowelLettersSpokenAsConsonant = std::to_array<std::string_view>(
    {"unic", "unif", "unio", "uniq", "unis", "unit", "univ", "unil", "use", "usu", "uti", "ute", "ura", "ure", "uri",
     "uro", "ubiq", "eu", "ewe", "one", "once"});
// Starts with a silent "h".
constexpr auto kSilentH = std::to_array<std::string_view>({"hour", "honest", "honor", "honour", "heir"});

bool starts_with_any(std::string_view word, std::span<const std::string_view> starts) {
  return std::any_of(starts.begin(), starts.end(), [word](std::string_view start) { return word.starts_with(start); });
}

}  // namespace

std::string_view indefinite_article(std::string_view word) {
  std::string lower;
  for (const char c : word.substr(0, 8)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (starts_with_any(lower, kSilentH)) return "an";
  if (lower.empty() || std::string_view("aeiou").find(lower[0]) == std::string_view::npos) return "a";
  return starts_with_any(lower, kVowelLettersSpokenAsConsonant) ? "a" : "an";
}

}  // namespace tolvaran::wordnet

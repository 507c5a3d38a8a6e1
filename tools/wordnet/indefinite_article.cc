#include "tools/wordnet/indefinite_article.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <span>
#include <string>

namespace tolvaran::wordnet {
namespace {

// Starts spoken with a consonant sound though written with a vowel: "you" ("unicorn", "euro")
// and "wun" ("one").
constexpr auto kVowelLettersSpokenAsConsonant =
    std::to_array<std::string_view>({"unic", "unif", "unio", "uniq", "unis", "unit", "univ", "unil", "eu", "ewe",
                                     "one", "once"});
// A "u" before one consonant and a vowel is spoken "you" ("usual", "utopia", "uvea", "a Ugandan"),
// before two it is not ("an usher", "an umbrella", "an Uzbek", "an uxor": "x" is two); "un-" is
// the negating prefix ("an unable", "an unusual") unless listed above; "uni" before a vowel is
// "one" ("a Uniat", "a uniaxial crystal").
constexpr std::string_view kVowels = "aeiou";
constexpr std::string_view kNotOneConsonant = "aeiounxy";

bool spoken_you(std::string_view lower) {
  if (lower.size() >= 4 && lower.starts_with("uni") && kVowels.find(lower[3]) != std::string_view::npos) return true;
  return lower.size() >= 3 && lower[0] == 'u' && kNotOneConsonant.find(lower[1]) == std::string_view::npos &&
         kVowels.find(lower[2]) != std::string_view::npos;
}
// Letters whose names start with a vowel sound ("ef", "aitch", "ex"): a letter standing alone
// at the start ("an X ray", "an H-bomb", but "a U-boat") is read by its name.
constexpr std::string_view kLettersNamedWithAVowel = "aefhilmnorsx";
// Starts with a silent "h".
constexpr auto kSilentH = std::to_array<std::string_view>({"hour", "honest", "honor", "honour", "heir"});

bool starts_with_any(std::string_view word, std::span<const std::string_view> starts) {
  return std::any_of(starts.begin(), starts.end(), [word](std::string_view start) { return word.starts_with(start); });
}

}  // namespace

std::string_view indefinite_article(std::string_view word) {
  std::string lower;
  for (const char c : word.substr(0, 8)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower.size() == 1 || (lower.size() > 1 && (lower[1] == ' ' || lower[1] == '-'))) {
    return kLettersNamedWithAVowel.find(lower[0]) == std::string_view::npos ? "a" : "an";
  }
  if (starts_with_any(lower, kSilentH)) return "an";
  if (lower.empty() || kVowels.find(lower[0]) == std::string_view::npos) return "a";
  return starts_with_any(lower, kVowelLettersSpokenAsConsonant) || spoken_you(lower) ? "a" : "an";
}

}  // namespace tolvaran::wordnet

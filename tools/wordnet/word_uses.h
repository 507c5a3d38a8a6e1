#pragma once
// How the database's own glosses and example sentences use each word: every use, and the uses
// that count it as a thing of which there can be one or several: after "a", "an", "one", "each",
// "every" or "another" where the phrase ends with it ("a cold", not "a blood vessel"), or in a
// plural form ("crocodiles", "mice"). A word used often and never counted ("information",
// "advice", "rice") is a mass noun by the dictionary's own usage; one used mostly after "the"
// ("the sun", "the uterine cervix") names a thing of which there is one where it is spoken of.
// A singular noun right after a preposition ("after menopause", "in duodecimal notation") is
// used bare, as only a mass noun can be. A noun of several words has uses of its own beside
// those of its head.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "tools/wordnet/wordnet_files.h"

namespace tolvaran::wordnet {

// How much use tells a noun's countability by its own uses: a noun used at least kTellingUses
// times in the glosses and never counted is a mass noun, and one counted in at least one use in
// kCountedShare is counted ("clove" 9 of 4, "apple" 65 of 74; "tomato paste" 9 of 40 is not).
inline constexpr std::uint32_t kTellingUses = 10;
inline constexpr std::uint32_t kCountedShare = 4;
// Uses after "the" that tell a noun of several words, used seldom, names one thing.
inline constexpr std::uint32_t kTellingPhraseUses = 2;

struct NounUses {
  std::uint32_t all = 0;
  std::uint32_t counted = 0;
  std::uint32_t definite = 0;  // after "the", or after "the" and a word that is no noun
  std::uint32_t bare = 0;      // singular, right after a preposition ("at menopause")
};

class WordUses {
 public:
  explicit WordUses(const Dictionary& dictionary);

  // The uses of the head word of `noun` (compared lower-cased): a compound is counted as its head
  // is ("garlic chive" as "chive", "cut of pork" as "cut").
  NounUses of(std::string_view noun) const;

  // The uses of `noun` itself: of a noun of several words, the uses of all its words together
  // ("of hydrogen cyanide"), which tell of it more than its head's ("a cyanide"); of a noun of
  // one word, of().
  NounUses own(std::string_view noun) const;

  // Whether `text` counts the head word of `noun`: in a plural form, or after a counting word
  // and at most two words that are no nouns ("they had a fierce wrestle").
  bool counted_in(std::string_view text, std::string_view noun) const;

  // Whether a lower-case word is a plural form and no noun of its own: "seeds", "appeals",
  // "mice", but not "glasses", a noun of the database.
  bool is_plural_form(std::string_view word) const;

  // Whether a lower-case word is a one-word noun of the database.
  bool is_noun(std::string_view word) const { return nouns_.contains(std::string(word)); }

 private:
  std::vector<std::string> plurals_of(const std::string& word) const;
  // Whether the noun phrase words[first..last] of a gloss is definite ("the sun") or bare
  // ("after menopause").
  bool definite_at(const std::vector<std::string>& words, std::size_t first, std::size_t last) const;
  bool bare_at(const std::vector<std::string>& words, std::size_t first) const;
  // Whether a counting word stands before words[first] ("a composite sensory nerve"), and whether
  // a plural follows words[last], so that the phrase goes on ("dolman sleeves").
  bool counted_before(const std::vector<std::string>& words, std::size_t first) const;
  bool plural_follows(const std::vector<std::string>& words, std::size_t last) const;

  std::unordered_set<std::string> nouns_;  // one-word noun lemmas, lower-cased
  std::unordered_set<std::string> verbs_;  // verb lemmas, lower-cased
  std::unordered_map<std::string, std::uint32_t> uses_;
  std::unordered_map<std::string, std::uint32_t> counted_;
  std::unordered_map<std::string, std::uint32_t> definite_;
  std::unordered_map<std::string, std::uint32_t> bare_;
  std::unordered_map<std::string, NounUses> phrases_;  // every noun of several words, lower-cased
  std::unordered_set<std::string> irregular_forms_;
  std::unordered_map<std::string, std::vector<std::string>> irregular_plurals_;  // lemma -> forms
};

// Whether a word ends the noun phrase before it ("of", "that", "used"): a noun that a counting
// word or "the" stands before is counted or definite only where its phrase ends.
bool ends_noun_phrase(std::string_view word);

// The last word of a noun of several words, the one that takes the plural: "sea horse" -> "horse".
std::string_view last_word(std::string_view noun);

// The lower-case words of a gloss or a part of one, in order: runs of letters, apostrophes and
// hyphens that start with a letter.
std::vector<std::string> lower_case_words(std::string_view text);

// The word that heads a noun: its last word, but of "X of Y" the last word of X ("angle of
// incidence" -> "angle", "cut of pork" -> "cut").
std::string_view head_word(std::string_view noun);

// The regular plural of a lower-case noun: "box" -> "boxes", "berry" -> "berries", "dog" -> "dogs".
std::string regular_plural(std::string_view noun);

}  // namespace tolvaran::wordnet

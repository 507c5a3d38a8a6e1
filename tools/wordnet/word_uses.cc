#include "tools/wordnet/word_uses.h"

#include <algorithm>
#include <array>

#include "base/text/ascii.h"

namespace tolvaran::wordnet {
namespace {

constexpr auto kCountingWords = std::to_array<std::string_view>({"a", "an", "one", "each", "every", "another"});

// Words after which a counted noun phrase has ended ("a cold in the head", "a tear that falls").
// Any word that is no noun of the database ends it as well.
constexpr auto kPhraseEnds = std::to_array<std::string_view>(
    {"of",    "in",    "or",     "and",   "to",     "at",   "on",    "as",      "by",     "for",   "from",  "with",
     "that",  "which", "who",    "is",    "was",    "be",   "it",    "not",     "but",    "so",    "if",    "than",
     "into",  "out",   "up",     "off",   "i",      "he",   "she",   "we",      "they",   "you",   "are",   "were",
     "has",   "had",   "have",   "will",  "can",    "may",  "must",  "about",   "over",   "under", "after", "before",
     "when",  "where", "while",  "without", "between", "through", "during", "like", "used", "made", "the", "a",
     "an",    "his",   "her",    "its",   "their",  "this"});

bool is_word_char(char c) { return (c >= 'a' && c <= 'z') || c == '\'' || c == '-'; }

// The lower-case words of a gloss: runs of letters, apostrophes and hyphens that start with a letter.
std::vector<std::string> gloss_words(std::string_view gloss) {
  std::vector<std::string> words;
  const std::string lower = ascii_lowered(gloss);
  for (std::size_t i = 0; i < lower.size();) {
    if (lower[i] < 'a' || lower[i] > 'z') {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < lower.size() && is_word_char(lower[end])) ++end;
    words.push_back(lower.substr(i, end - i));
    i = end;
  }
  return words;
}

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view word) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

}  // namespace

std::string_view last_word(std::string_view noun) {
  const std::size_t space = noun.rfind(' ');
  return space == std::string_view::npos ? noun : noun.substr(space + 1);
}


std::string regular_plural(std::string_view noun) {
  std::string plural(noun);
  if (noun.ends_with('s') || noun.ends_with('x') || noun.ends_with('z') || noun.ends_with("ch") ||
      noun.ends_with("sh")) {
    plural += "es";
  } else if (noun.size() > 1 && noun.ends_with('y') && std::string_view("aeiou").find(noun[noun.size() - 2]) ==
                                                            std::string_view::npos) {
    plural.back() = 'i';
    plural += "es";
  } else {
    plural += 's';
  }
  return plural;
}

bool ends_noun_phrase(std::string_view word) { return listed(kPhraseEnds, word); }

WordUses::WordUses(const Dictionary& dictionary) {
  for (const IndexEntry& entry : dictionary.index) {
    if (entry.pos == 'n' && entry.lemma.find(' ') == std::string::npos) nouns_.insert(ascii_lowered(entry.lemma));
  }
  for (const ExceptionEntry& entry : dictionary.exceptions) {
    if (entry.pos != 'n') continue;
    irregular_forms_.insert(ascii_lowered(entry.form));
    for (const std::string& lemma : entry.lemmas) irregular_plurals_[ascii_lowered(lemma)].push_back(ascii_lowered(entry.form));
  }
  for (const Synset& synset : dictionary.synsets) {
    const std::vector<std::string> words = gloss_words(synset.gloss);
    for (std::size_t i = 0; i < words.size(); ++i) {
      ++uses_[words[i]];
      if (i == 0) continue;
      const bool phrase_ends =
          i + 1 == words.size() || ends_noun_phrase(words[i + 1]) || !nouns_.contains(words[i + 1]);
      if (!phrase_ends) continue;
      if (listed(kCountingWords, words[i - 1])) ++counted_[words[i]];
      // "the disappearance of Greek" is definite by what follows it, not by what it names.
      const bool of_follows = i + 1 < words.size() && words[i + 1] == "of";
      const bool after_the =
          words[i - 1] == "the" ||
          (i >= 2 && words[i - 2] == "the" && !nouns_.contains(words[i - 1]) && !ends_noun_phrase(words[i - 1]));
      if (after_the && !of_follows) ++definite_[words[i]];
    }
  }
}

std::vector<std::string> WordUses::plurals_of(const std::string& word) const {
  std::vector<std::string> plurals = {regular_plural(word)};
  if (const auto irregular = irregular_plurals_.find(word); irregular != irregular_plurals_.end()) {
    plurals.insert(plurals.end(), irregular->second.begin(), irregular->second.end());
  }
  std::sort(plurals.begin(), plurals.end());
  plurals.erase(std::unique(plurals.begin(), plurals.end()), plurals.end());
  return plurals;
}

bool WordUses::counted_in(std::string_view text, std::string_view noun) const {
  const std::string word = ascii_lowered(last_word(noun));
  const std::vector<std::string> plurals = plurals_of(word);
  const std::vector<std::string> words = gloss_words(text);
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (std::find(plurals.begin(), plurals.end(), words[i]) != plurals.end()) return true;
    if (words[i] != word) continue;
    if (i + 1 < words.size() && !ends_noun_phrase(words[i + 1]) && nouns_.contains(words[i + 1])) continue;
    constexpr std::size_t kWordsBetween = 2;
    for (std::size_t back = 1; back <= kWordsBetween + 1 && back <= i; ++back) {
      const std::string& before = words[i - back];
      if (listed(kCountingWords, before)) return true;
      if (nouns_.contains(before) || ends_noun_phrase(before)) break;
    }
  }
  return false;
}

bool WordUses::is_plural_form(std::string_view word) const {
  const std::string lower = ascii_lowered(word);
  if (nouns_.contains(lower)) return false;
  if (irregular_forms_.contains(lower)) return true;
  if (!lower.ends_with('s')) return false;
  std::vector<std::string> singulars = {lower.substr(0, lower.size() - 1)};
  if (lower.ends_with("es")) singulars.push_back(lower.substr(0, lower.size() - 2));
  if (lower.ends_with("ies")) singulars.push_back(lower.substr(0, lower.size() - 3) + "y");
  return std::any_of(singulars.begin(), singulars.end(),
                     [this](const std::string& singular) { return nouns_.contains(singular); });
}

NounUses WordUses::of(std::string_view noun) const {
  const std::string word = ascii_lowered(last_word(noun));
  const auto count = [](const std::unordered_map<std::string, std::uint32_t>& map, const std::string& key) {
    const auto found = map.find(key);
    return found == map.end() ? 0u : found->second;
  };
  NounUses uses{count(uses_, word), count(counted_, word), count(definite_, word)};
  for (const std::string& plural : plurals_of(word)) uses.counted += count(uses_, plural);
  return uses;
}

}  // namespace tolvaran::wordnet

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

// Prepositions after which a singular noun with no article is a mass noun ("after menopause",
// "in duodecimal notation", "such as poker"); "like" and "than" are left out, as a comparison
// names a kind bare ("flowers resembling verbena", "slower than adagio").
constexpr auto kPrepositions = std::to_array<std::string_view>(
    {"of",    "in",     "to",      "at",     "with",    "without", "from",    "for",    "by",     "on",
     "into",  "after",  "before",  "during", "about",   "against", "through", "under",   "over",    "between",
     "among", "as",     "via",     "including", "onto", "upon",    "within",  "toward",  "towards", "throughout",
     "despite", "beyond"});
// Words that "of" joins to a class, after which even a counted noun stands bare ("a kind of
// dog", "a genus of fish", "a form of rummy") or a word is only named ("the sense of").
constexpr auto kClassWords = std::to_array<std::string_view>(
    {"kind",     "kinds",    "sort",     "sorts",   "type",     "types",     "species",  "genus",  "genera",
     "variety",  "varieties", "breed",   "breeds",  "form",     "forms",     "family",   "class",  "order",
     "member",   "members",  "version",  "style",   "subspecies", "race",    "strain",   "subfamily", "tribe",
     "suborder", "superfamily", "division", "subclass", "phylum", "word",    "sense",    "name",   "term",
     "model",    "make",     "brand",    "shape",   "size",     "grade"});

// Words before "to" that liken one kind to another, naming it bare: "similar to litchi".
constexpr auto kLikenings =
    std::to_array<std::string_view>({"similar", "related", "akin", "compared", "allied", "resembling"});

bool is_word_char(char c) { return (c >= 'a' && c <= 'z') || c == '\'' || c == '-'; }

// How a word of a gloss is written: with a capital ("Whitehead"), and right after the word
// before it, with nothing but spaces between ("to 100 fils", "bezique; pinochle" are not).
struct WrittenAs {
  bool capitalised = false;
  bool follows_word = false;
};

// The lower-case words of a gloss: runs of letters, apostrophes and hyphens that start with a
// letter; `written`, when given, gets how each of them is written.
std::vector<std::string> gloss_words(std::string_view gloss, std::vector<WrittenAs>* written = nullptr) {
  std::vector<std::string> words;
  const std::string lower = ascii_lowered(gloss);
  bool spaces_only = false;
  for (std::size_t i = 0; i < lower.size();) {
    if (lower[i] < 'a' || lower[i] > 'z') {
      spaces_only = spaces_only && lower[i] == ' ';
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < lower.size() && is_word_char(lower[end])) ++end;
    words.push_back(lower.substr(i, end - i));
    if (written != nullptr) written->push_back(WrittenAs{gloss[i] != lower[i], spaces_only});
    spaces_only = true;
    i = end;
  }
  return words;
}

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view word) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

// Where the noun phrase that ends with words[last] stands.
bool phrase_ends_at(const std::vector<std::string>& words, std::size_t last,
                    const std::unordered_set<std::string>& nouns) {
  return last + 1 == words.size() || ends_noun_phrase(words[last + 1]) || !nouns.contains(words[last + 1]);
}

}  // namespace

std::string_view last_word(std::string_view noun) {
  const std::size_t space = noun.rfind(' ');
  return space == std::string_view::npos ? noun : noun.substr(space + 1);
}

std::string_view head_word(std::string_view noun) { return last_word(noun.substr(0, noun.find(" of "))); }

std::vector<std::string> lower_case_words(std::string_view text) { return gloss_words(text); }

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
    if (entry.pos == 'v') verbs_.insert(ascii_lowered(entry.lemma));
  }
  std::size_t longest_phrase = 1;
  for (const Synset& synset : dictionary.synsets) {
    if (synset.pos != 'n') continue;
    for (const std::string& word : synset.words) {
      if (word.find(' ') == std::string::npos) continue;
      phrases_.try_emplace(ascii_lowered(word));
      longest_phrase = std::max<std::size_t>(longest_phrase, std::count(word.begin(), word.end(), ' ') + 1);
    }
  }
  for (const ExceptionEntry& entry : dictionary.exceptions) {
    if (entry.pos != 'n') continue;
    irregular_forms_.insert(ascii_lowered(entry.form));
    for (const std::string& lemma : entry.lemmas) irregular_plurals_[ascii_lowered(lemma)].push_back(ascii_lowered(entry.form));
  }
  // A noun of several words is counted in its last word's plural: "sea horses".
  std::unordered_map<std::string, std::string> phrase_plurals;
  for (const auto& [phrase, uses] : phrases_) {
    const std::size_t space = phrase.rfind(' ');
    for (const std::string& plural : plurals_of(phrase.substr(space + 1))) {
      phrase_plurals.emplace(phrase.substr(0, space + 1) + plural, phrase);
    }
  }
  for (const Synset& synset : dictionary.synsets) {
    std::vector<WrittenAs> written;
    const std::vector<std::string> words = gloss_words(synset.gloss, &written);
    for (std::size_t i = 0; i < words.size(); ++i) {
      // A word of a capitalised name of several words ("Costa Rica", "Blue Peter") is the name's.
      const auto capitalised_at = [&](std::size_t j) { return j < words.size() && written[j].capitalised; };
      if (written[i].capitalised && ((i > 0 && written[i].follows_word && capitalised_at(i - 1)) ||
                                     (capitalised_at(i + 1) && written[i + 1].follows_word))) {
        continue;
      }
      ++uses_[words[i]];
      // A name ("with Whitehead", "on Mohs scale") stands bare whatever it names.
      const bool bare = bare_at(words, i) && !written[i].capitalised && written[i].follows_word;
      if (i > 0 && phrase_ends_at(words, i, nouns_)) {
        if (listed(kCountingWords, words[i - 1])) ++counted_[words[i]];
        if (definite_at(words, i, i)) ++definite_[words[i]];
        if (bare && !plural_follows(words, i)) ++bare_[words[i]];
      }
      std::string phrase = words[i];
      for (std::size_t last = i + 1; last < words.size() && last - i < longest_phrase; ++last) {
        phrase += ' ';
        phrase += words[last];
        const auto found = phrases_.find(phrase);
        if (found == phrases_.end()) {
          if (const auto plural = phrase_plurals.find(phrase); plural != phrase_plurals.end()) {
            NounUses& uses = phrases_[plural->second];
            ++uses.all;
            ++uses.counted;
          }
          continue;
        }
        NounUses& uses = found->second;
        ++uses.all;
        if (i == 0 || !phrase_ends_at(words, last, nouns_)) continue;
        if (counted_before(words, i)) ++uses.counted;
        if (definite_at(words, i, last)) ++uses.definite;
        if (bare && !plural_follows(words, last)) ++uses.bare;
      }
    }
  }
}

bool WordUses::definite_at(const std::vector<std::string>& words, std::size_t first, std::size_t last) const {
  // "the disappearance of Greek" is definite by what follows it, not by what it names.
  if (first == 0 || (last + 1 < words.size() && words[last + 1] == "of")) return false;
  return words[first - 1] == "the" || (first >= 2 && words[first - 2] == "the" && !nouns_.contains(words[first - 1]) &&
                                       !ends_noun_phrase(words[first - 1]));
}

bool WordUses::counted_before(const std::vector<std::string>& words, std::size_t first) const {
  // "a composite sensory nerve": at most two words that are no nouns between.
  constexpr std::size_t kWordsBetween = 2;
  for (std::size_t back = 1; back <= kWordsBetween + 1 && back <= first; ++back) {
    const std::string& before = words[first - back];
    if (listed(kCountingWords, before)) return true;
    if (nouns_.contains(before) || ends_noun_phrase(before)) return false;
  }
  return false;
}

bool WordUses::plural_follows(const std::vector<std::string>& words, std::size_t last) const {
  return last + 1 < words.size() && is_plural_form(words[last + 1]);  // "with dolman sleeves"
}

bool WordUses::bare_at(const std::vector<std::string>& words, std::size_t first) const {
  if (first == 0 || !listed(kPrepositions, words[first - 1])) return false;
  const std::string& preposition = words[first - 1];
  const std::string_view before = first >= 2 ? std::string_view(words[first - 2]) : std::string_view();
  if (preposition == "to" && (verbs_.contains(words[first]) || listed(kLikenings, before))) return false;
  if (preposition == "of" && listed(kClassWords, before)) return false;  // "a kind of dog"
  if (preposition == "as" && before == "known") return false;             // a word named, not used
  return true;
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
  const std::string word = ascii_lowered(head_word(noun));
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
  const std::string word = ascii_lowered(head_word(noun));
  const auto count = [](const std::unordered_map<std::string, std::uint32_t>& map, const std::string& key) {
    const auto found = map.find(key);
    return found == map.end() ? 0u : found->second;
  };
  NounUses uses{count(uses_, word), count(counted_, word), count(definite_, word), count(bare_, word)};
  for (const std::string& plural : plurals_of(word)) uses.counted += count(uses_, plural);
  return uses;
}

NounUses WordUses::own(std::string_view noun) const {
  if (noun.find(' ') == std::string_view::npos) return of(noun);
  const auto found = phrases_.find(ascii_lowered(noun));
  return found == phrases_.end() ? NounUses{} : found->second;
}

}  // namespace tolvaran::wordnet

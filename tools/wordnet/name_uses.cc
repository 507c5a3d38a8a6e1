#include "tools/wordnet/name_uses.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "base/text/ascii.h"
#include "tools/wordnet/word_uses.h"

namespace tolvaran::wordnet {
namespace {

// One word of a gloss as written, and whether punctuation stands between it and the next word.
struct NameToken {
  std::string_view text;
  bool phrase_break_after = false;
};

bool is_name_char(char c) { return is_ascii_letter_or_digit(c) || c == '-' || c == '\'' || c == '.'; }

// The gloss's words; a possessive "'s" stays out of the word ("the Koran's").
std::vector<NameToken> name_tokens(std::string_view gloss) {
  std::vector<NameToken> tokens;
  for (std::size_t i = 0; i < gloss.size();) {
    if (!is_name_char(gloss[i])) {
      if (gloss[i] != ' ' && !tokens.empty()) tokens.back().phrase_break_after = true;
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < gloss.size() && is_name_char(gloss[end])) ++end;
    std::string_view word = gloss.substr(i, end - i);
    i = end;
    bool breaks = false;
    if (word.ends_with("'s")) word.remove_suffix(2);
    while (!word.empty() && (word.back() == '.' || word.back() == '\'' || word.back() == '-')) {
      word.remove_suffix(1);
      breaks = true;
    }
    if (word.empty()) continue;
    tokens.push_back(NameToken{word, breaks});
  }
  return tokens;
}

bool starts_capitalised(std::string_view word) { return !word.empty() && word[0] >= 'A' && word[0] <= 'Z'; }

// The word a name of several words is named after: the one before "of" ("Church of the
// Brethren"), else the last ("Namib Desert"); empty for a name of one word.
std::string_view name_head(std::string_view name) {
  const std::size_t of = name.find(" of ");
  if (of != std::string_view::npos) name = name.substr(0, of);
  const std::size_t space = name.rfind(' ');
  return space == std::string_view::npos ? std::string_view() : name.substr(space + 1);
}

// So few uses of a head's names tell nothing about the next one.
constexpr std::uint32_t kFewestHeadUses = 3;
// A name never used, of no person, takes "the" where two uses of the names with its head both take
// it: "the Brooklyn Bridge" as "the Golden Gate Bridge" and "the George Washington Bridge".
constexpr std::uint32_t kFewestHeadUsesOfAnUnusedName = 2;

std::size_t word_count(std::string_view name) { return std::count(name.begin(), name.end(), ' ') + std::size_t{1}; }

}  // namespace

NameUses::NameUses(const Dictionary& dictionary) {
  std::unordered_set<std::string> nouns;  // lower-case one-word noun lemmas and plurals, to tell a following noun
  std::unordered_set<std::string> verbs;
  std::unordered_set<std::string> adjectives;  // lower-case adjective lemmas, to tell "the central Sierra Nevada"
  for (const IndexEntry& entry : dictionary.index) {
    if (entry.pos == 'n' && entry.lemma.find(' ') == std::string::npos) nouns.insert(entry.lemma);
    if (entry.pos == 'v') verbs.insert(entry.lemma);
    if (entry.pos == 'a' || entry.pos == 's') adjectives.insert(entry.lemma);
  }
  // A following plural makes the name a modifier as a singular does ("the Rhone and Saone and
  // Isere rivers"); not the plural of a noun that is a verb too, which may be the verb's form
  // ("where the Nile flows").
  std::unordered_set<std::string> plural_nouns;
  for (const std::string& noun : nouns) {
    if (!verbs.contains(noun)) plural_nouns.insert(regular_plural(noun));
  }
  for (const ExceptionEntry& entry : dictionary.exceptions) {
    if (entry.pos == 'n') plural_nouns.insert(ascii_lowered(entry.form));
  }
  nouns.merge(plural_nouns);
  for (const Synset& synset : dictionary.synsets) {
    if (synset.pos != 'n') continue;
    for (const std::string& word : synset.words) {
      if (!starts_capitalised(word)) continue;
      uses_.try_emplace(word);
      longest_ = std::max(longest_, word_count(word));
    }
  }
  std::string name;
  for (const Synset& synset : dictionary.synsets) {
    // A leading topic in parentheses labels the sense ("(New Testament) the four Gospels"): it
    // is no use of the names in it.
    std::string_view gloss = synset.gloss;
    if (const std::size_t close = gloss.find(')'); gloss.starts_with('(') && close != std::string_view::npos) {
      gloss.remove_prefix(close + 1);
    }
    const std::vector<NameToken> tokens = name_tokens(gloss);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      if (!starts_capitalised(tokens[i].text)) continue;
      // "Robert the Bruce": a "the" after a capitalised word belongs to a longer name.
      const bool after_the = i > 0 && !tokens[i - 1].phrase_break_after &&
                             equals_ignoring_ascii_case(tokens[i - 1].text, "the") &&
                             (i == 1 || tokens[i - 2].phrase_break_after || !starts_capitalised(tokens[i - 2].text));
      // "the central Sierra Nevada", "the northern Atlantic": "the" and an adjective.
      const bool after_the_and_adjective = i > 1 && !tokens[i - 1].phrase_break_after &&
                                           !tokens[i - 2].phrase_break_after &&
                                           adjectives.contains(std::string(tokens[i - 1].text)) &&
                                           equals_ignoring_ascii_case(tokens[i - 2].text, "the");
      // "native to southeastern United States": an adjective without "the" before a name is the
      // glosses' clipped style, which tells nothing of the name's article.
      const bool after_bare_adjective = !after_the_and_adjective && i > 0 && !tokens[i - 1].phrase_break_after &&
                                        adjectives.contains(std::string(tokens[i - 1].text));
      // "the Army National Guard", "Sinclair Lewis": a capitalised word right before.
      const bool after_a_name = i > 0 && !tokens[i - 1].phrase_break_after && starts_capitalised(tokens[i - 1].text) &&
                                !equals_ignoring_ascii_case(tokens[i - 1].text, "the");
      name.clear();
      for (std::size_t end = i; end < tokens.size() && end - i < longest_; ++end) {
        if (end > i) name += ' ';
        name += tokens[end].text;
        const auto found = uses_.find(name);
        if (found == uses_.end()) {
          if (tokens[end].phrase_break_after) break;
          continue;
        }
        const bool followed_by_noun =
            !tokens[end].phrase_break_after && end + 1 < tokens.size() &&
            (starts_capitalised(tokens[end + 1].text) ||
             (!ends_noun_phrase(tokens[end + 1].text) && nouns.contains(std::string(tokens[end + 1].text))));
        if (!followed_by_noun) {
          ++found->second.all;
          if (after_bare_adjective) ++found->second.after_bare_adjective;
          if (after_the) ++found->second.definite;
          if (after_the_and_adjective) ++found->second.definite_after_adjective;
          if (after_a_name) ++found->second.after_a_name;
          // The verb after a name that opens its clause is the name's: not "Brooklyn and Queens
          // are", "life in the Aran Islands has", "many of the Psalms are".
          const std::size_t first = after_the ? i - 1 : i;
          const bool opens_clause = first == 0 || tokens[first - 1].phrase_break_after;
          if (opens_clause && !tokens[end].phrase_break_after && end + 1 < tokens.size()) {
            const std::string_view verb = tokens[end + 1].text;
            if (verb == "are" || verb == "were" || verb == "have") ++found->second.plural_verb;
            if (verb == "is" || verb == "was" || verb == "has") ++found->second.singular_verb;
          }
        }
        if (tokens[end].phrase_break_after) break;
      }
    }
  }
  for (const auto& [name, uses] : uses_) {
    const std::string_view head = name_head(name);
    if (head.empty() || !starts_capitalised(head)) continue;
    Uses& sum = heads_[std::string(head)];
    sum.all += uses.all;
    sum.definite += uses.definite;
    sum.definite_after_adjective += uses.definite_after_adjective;
    sum.after_bare_adjective += uses.after_bare_adjective;
    sum.after_a_name += uses.after_a_name;
  }
}

std::optional<bool> NameUses::takes_plural_verb(std::string_view name) const {
  const auto found = uses_.find(std::string(name));
  if (found == uses_.end() || found->second.plural_verb + found->second.singular_verb == 0) return std::nullopt;
  return found->second.plural_verb > found->second.singular_verb;
}

std::optional<bool> NameUses::takes_the(std::string_view name, bool person, bool with_longer_names) const {
  // A person's name after another is the person's own ("Sinclair Lewis"); any other name after
  // one is part of a longer name ("the Army National Guard").
  // "Native to southeastern United States" beside "the southeastern United States": the
  // adjective without "the" is the glosses' clipped style and tells nothing.
  const auto own = [person](const Uses& uses) {
    const std::uint32_t clipped = uses.definite_after_adjective > 0 ? uses.after_bare_adjective : 0;
    return (person ? uses.all : uses.all - uses.after_a_name) - clipped;
  };
  // "The" before an adjective tells of a name of one word only when it is used after "the" alone
  // too or is plural in form: "the first Stuart", "the star Vega" make a counted noun of a name
  // used bare, where "the first Punic War", "the northern Pennines" do not.
  const bool one_word = name.find(' ') == std::string_view::npos && !name.ends_with('s');
  const auto mostly_the_of = [&](const Uses& uses) {
    const bool adjective_tells = !one_word || uses.definite > 0;
    const std::uint64_t definite = uses.definite + (adjective_tells ? uses.definite_after_adjective : 0);
    return definite * 2 > own(uses);
  };
  if (const auto found = uses_.find(std::string(name)); found != uses_.end() && own(found->second) > 0) {
    // Used too little to tell, beside the longer names it heads ("Ireland and Hebrides", but "the
    // Inner Hebrides", "the Outer Hebrides"): they tell together.
    if (const auto longer = heads_.find(std::string(name));
        with_longer_names && own(found->second) < kFewestHeadUses && longer != heads_.end() &&
        own(longer->second) >= kFewestHeadUses) {
      return mostly_the_of(Uses{found->second.all + longer->second.all,
                                found->second.definite + longer->second.definite,
                                found->second.definite_after_adjective + longer->second.definite_after_adjective,
                                found->second.after_a_name + longer->second.after_a_name,
                                found->second.after_bare_adjective + longer->second.after_bare_adjective});
    }
    return mostly_the_of(found->second);
  }
  if (const auto head = heads_.find(std::string(name_head(name))); head != heads_.end()) {
    if (own(head->second) >= kFewestHeadUses) return mostly_the_of(head->second);
    // Fewer uses tell only where all of them take "the", and not of a person ("Crazy Horse").
    if (!person && own(head->second) >= kFewestHeadUsesOfAnUnusedName && head->second.definite == own(head->second)) {
      return true;
    }
  }
  return std::nullopt;
}

}  // namespace tolvaran::wordnet

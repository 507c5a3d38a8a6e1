#include "tools/wordnet/noun_definition.h"

#include <algorithm>
#include <array>

#include "base/text/ascii.h"
#include "tools/wordnet/gloss_text.h"
#include "tools/wordnet/lexicographer_files.h"
#include "tools/wordnet/word_uses.h"

namespace tolvaran::wordnet {
namespace {

// Definitions that name an activity, a field or a condition rather than a thing: "the process of
// administering medication", "the branch of medicine that ...", "the state of being pregnant".
// Not "the act of", which names one act as often as the activity ("a ruff": "the act of taking a
// trick with a trump"; "a kick").
constexpr auto kUncountedHeads = std::to_array<std::string_view>({"process", "activity", "practice", "science",
                                                                  "study", "branch", "art", "business", "state",
                                                                  "quality", "condition"});
// Endings of nouns of activities and qualities, mass nouns when the glosses never count them
// ("roentgenography", "electrolysis", "adeptness", "appalling").
constexpr auto kUncountedEndings = std::to_array<std::string_view>(
    {"ing", "ness", "ity", "ism", "ology", "graphy", "sis", "ence", "ance", "tion", "ment"});

}  // namespace

// The definition's words, after a leading topic in parentheses ("(embryology) the repeated division").
std::vector<std::string> definition_words(const Synset& synset) {
  std::string definition = ascii_lowered(gloss_definition(synset.gloss));
  if (definition.starts_with('(')) {
    const std::size_t close = definition.find(')');
    definition = close == std::string::npos ? "" : definition.substr(close + 1);
  }
  std::vector<std::string> words;
  for (std::size_t i = 0; i < definition.size() && words.size() < 4;) {
    const std::size_t start = definition.find_first_not_of(' ', i);
    if (start == std::string::npos) break;
    const std::size_t end = std::min(definition.find(' ', start), definition.size());
    words.push_back(definition.substr(start, end - start));
    i = end;
  }
  return words;
}

// Whether a definition speaks of the earth: "of the Earth", "the earth's surface".
bool of_the_earth(std::string_view definition) {
  const std::string lower = ascii_lowered(definition);
  return lower.find("of the earth") != std::string::npos || lower.find("the earth's") != std::string::npos;
}

bool is_number(std::string_view word) {
  constexpr auto kNumbers = std::to_array<std::string_view>(
      {"two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven", "twelve"});
  return (!word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; })) ||
         std::find(kNumbers.begin(), kNumbers.end(), word) != kNumbers.end();
}

// Whether a measure's name is a fraction or share, a number of parts: "one-fifth", "two-thirds",
// "fifty percent" (but "a six-footer", a person).
bool names_a_share(std::string_view word) {
  constexpr auto kTens = std::to_array<std::string_view>({"twenty", "thirty", "forty", "fifty", "sixty", "seventy",
                                                          "eighty", "ninety", "hundred"});
  const std::string_view first = word.substr(0, word.find_first_of("- "));
  return first.size() < word.size() &&
         (first == "one" || is_number(first) || std::find(kTens.begin(), kTens.end(), first) != kTens.end());
}

// Whether a person is defined as one by kin or as a personification, and not as one of a kind:
// "son of Odin", "ancient personification of the sea" (Pontus), but "a supporter of the Orleans
// branch ... descended from a younger brother".
bool defined_by_kin(const Synset& sense, const std::vector<std::string>& definition) {
  if (definition.empty() || definition[0] == "a" || definition[0] == "an" || definition[0] == "any") return false;
  const std::string text = ascii_lowered(gloss_definition(sense.gloss));
  constexpr auto kKin = std::to_array<std::string_view>({"son of ", "daughter of ", "father of ", "mother of ",
                                                        "wife of ", "husband of ", "brother of ", "sister of ",
                                                        "personification"});
  return std::any_of(kKin.begin(), kKin.end(), [&](std::string_view kin) {
    const std::size_t at = text.find(kin);
    return at != std::string::npos && (at == 0 || text[at - 1] == ' ');
  });
}

// Whether a definition opens "one of the" and a number: "one of the three Graces", "one of the 7
// Pleiades" define one named member of a counted group, no kind of person.
bool one_of_a_numbered_group(const std::vector<std::string>& definition) {
  return definition.size() >= 4 && definition[0] == "one" && definition[1] == "of" && definition[2] == "the" &&
         is_number(definition[3]);
}

// The head of a definition's first noun phrase, lower-cased: its last word before a word that
// ends the phrase, punctuation or a participle ("electromagnetic radiation that can produce",
// "dried coriander seeds used whole"); empty when the definition opens with an article.
std::string definition_head(const Synset& synset) {
  std::string definition = ascii_lowered(gloss_definition(synset.gloss));
  if (definition.starts_with('(')) {
    const std::size_t close = definition.find(')');
    definition = close == std::string::npos ? "" : definition.substr(close + 1);
  }
  std::string head;
  bool first = true;
  for (std::size_t i = 0; i < definition.size();) {
    const char c = definition[i];
    if (c == ' ') {
      ++i;
      continue;
    }
    if (!is_ascii_letter(c)) break;
    std::size_t end = i;
    while (end < definition.size() && (is_ascii_letter(definition[end]) || definition[end] == '-' ||
                                       definition[end] == '\'')) {
      ++end;
    }
    const std::string_view word = std::string_view(definition).substr(i, end - i);
    i = end;
    if (first && word == "the") {
      first = false;
      continue;
    }
    const bool participle = !head.empty() && (word.ends_with("ing") || word.ends_with("ed"));
    if (ends_noun_phrase(word) || participle) break;
    head = word;
    first = false;
  }
  return head;
}

bool has_uncounted_ending(std::string_view lower) {
  return std::any_of(kUncountedEndings.begin(), kUncountedEndings.end(), [lower](std::string_view ending) {
    return lower.ends_with(ending) && lower.size() > ending.size();
  });
}

bool starts_counted(const std::vector<std::string>& words) {
  return !words.empty() && (words[0] == "a" || words[0] == "an" || words[0] == "one");
}

bool names_uncounted(const std::vector<std::string>& words) {
  const std::size_t head = !words.empty() && words[0] == "the" ? 1 : 0;
  return words.size() > head + 1 && words[head + 1] == "of" &&
         std::find(kUncountedHeads.begin(), kUncountedHeads.end(), words[head]) != kUncountedHeads.end();
}

// "people who are brave", "the people of the Netherlands".
bool names_people(const std::vector<std::string>& words) {
  const std::size_t head = !words.empty() && words[0] == "the" ? 1 : 0;
  return words.size() > head && words[head] == "people";
}

// Whether a definition's first clause ends by naming things taken together: "weapons considered
// collectively", "objet d'art collectively (especially fine antiques)"; not "petals of a flower
// that collectively form", nor a later clause ("the part of the foot ...; the bones of the ankle
// and heel collectively").
bool defined_collectively(const Synset& sense) {
  constexpr std::string_view kCollectively = " collectively";
  const std::string definition = ascii_lowered(gloss_definition(sense.gloss));
  const std::string_view clause = std::string_view(definition).substr(0, definition.find(';'));
  const std::size_t at = clause.find(kCollectively);
  if (at == std::string_view::npos) return false;
  const std::string_view rest = clause.substr(at + kCollectively.size());
  return rest.find_first_not_of(' ') == std::string_view::npos || rest.starts_with(" (") || rest.starts_with(',');
}

bool is_capitalised(std::string_view word) { return !word.empty() && word[0] >= 'A' && word[0] <= 'Z'; }

std::string_view first_word(std::string_view noun) { return noun.substr(0, noun.find(' ')); }

// A capitalised possessive before a noun: "Hodgkin's disease", "Kepler's second law".
bool is_eponym(std::string_view noun) {
  const std::string_view first = first_word(noun);
  return first.size() < noun.size() && is_capitalised(first) && first.ends_with("'s");
}

// Files of things counted one by one, whatever their name.
bool counted_one_by_one(std::uint32_t lex_file) {
  for (const std::uint32_t file : {kNounAnimal, kNounArtifact, kNounBody, kNounFood, kNounGroup, kNounLocation,
                                   kNounObject, kNounPerson, kNounPlant}) {
    if (lex_file == file) return true;
  }
  return false;
}

// Files whose nouns plural in form name several things ("Assets are", "Credentials are", "Hard
// times are"): all but those of games ("Darts is"), diseases ("Measles is"), substances ("Copper
// pyrites is") and measures ("15 minutes is").
bool plural_form_names_several(std::uint32_t lex_file) {
  return lex_file != kNounAct && lex_file != kNounState && lex_file != kNounSubstance && lex_file != kNounQuantity;
}

// Whether a gloss speaks of several things that `plural` names, within a few words after "of": "a
// group of five large, interconnected lakes" (the Great Lakes), "a chain of small islands".
constexpr std::size_t kGatheringReach = 5;

bool gathers(std::string_view gloss, std::string_view plural) {
  const std::vector<std::string> words = lower_case_words(gloss_definition(gloss));
  const std::string wanted = ascii_lowered(plural);
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i] != wanted) continue;
    for (std::size_t j = i > kGatheringReach ? i - kGatheringReach : 0; j < i; ++j) {
      if (words[j] == "of") return true;
    }
  }
  return false;
}

// Whether an example of the sense opens with the noun itself before a verb, as only a mass noun
// or a name can: "soul was politically significant during the Civil Rights movement".
constexpr auto kClauseVerbs = std::to_array<std::string_view>(
    {"is", "was", "has", "had", "can", "could", "will", "would", "may", "might", "must", "should", "does", "did"});

bool example_opens_bare(std::string_view examples, std::string_view noun) {
  const std::string lower = ascii_lowered(examples);
  const std::string opening = ascii_lowered(noun) + " ";
  for (std::size_t quote = lower.find('"'); quote != std::string::npos; quote = lower.find('"', quote + 1)) {
    const std::string_view example = std::string_view(lower).substr(quote + 1);
    if (!example.starts_with(opening)) continue;
    const std::string_view rest = example.substr(opening.size());
    const std::string_view verb = rest.substr(0, rest.find(' '));
    if (std::find(kClauseVerbs.begin(), kClauseVerbs.end(), verb) != kClauseVerbs.end()) return true;
  }
  return false;
}

bool has_pointer(const Synset& synset, std::string_view symbol) {
  return std::any_of(synset.pointers.begin(), synset.pointers.end(),
                     [symbol](const Pointer& pointer) { return pointer.symbol == symbol; });
}
}  // namespace tolvaran::wordnet

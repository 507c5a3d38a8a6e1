#include "src/answer/entities/split_compounds.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "src/answer/entities/entity_lookup.h"
#include "src/answer/entities/held_links.h"
#include "src/answer/entities/held_targets.h"
#include "src/answer/entities/misspelt_names.h"
#include "src/answer/entities/predicate_names.h"
#include "src/answer/words/idle_asides.h"
#include "src/answer/words/question_tokens.h"
#include "src/modules/tokenizer.h"

namespace tolvaran {
namespace {

// Shorter words are mostly function words and particles ("day", "out", "off"), which join into
// words of another sense: "everyday", "workout", "takeoff".
constexpr std::size_t kShortestPart = 4;
// Names written together as a tag are short ("#irondeficiencyanemia"); each cut of a longer word
// would be looked up for nothing.
constexpr std::size_t kLongestWrittenTogether = 32;
// A tag is cut only where both parts together are a held name, which no joining of function
// words makes: its parts may be as short as "leg" in "#legcramps".
constexpr std::size_t kShortestTagPart = 3;

bool may_be_part(const std::string& word) {
  return word.size() >= kShortestPart && !is_stopword(word) &&
         std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// Whether some module names the text as it stands: one key lookup per module. Every pair of
// content words is tried, so this runs before reading the pair as a phrase, which would try its
// other forms and rewordings too.
bool names_exactly(const KnowledgeBase& base, std::string_view text) {
  return std::any_of(base.modules.begin(), base.modules.end(), [text](const ModuleHandle& module) {
    return module && find_entity_by_surface(*module, text).has_value();
  });
}

bool joins(const KnowledgeBase& base, const std::string& first, const std::string& second) {
  if (!may_be_part(first) || !may_be_part(second)) return false;
  if (!names_exactly(base, first + second)) return false;
  if (!find_phrase_entities(base, first + " " + second).empty()) return false;
  return !is_spoken_of_by_remedy_facts(base, first) && !is_spoken_of_by_remedy_facts(base, second);
}

// The two words a word no module names was written from, where the modules name them together
// and a remedy module speaks of that name: the tags "#commoncold", "#musclecramps". None
// otherwise.
std::optional<std::pair<std::string, std::string>> written_together(const KnowledgeBase& base,
                                                                    const HeldTargets& targets,
                                                                    const std::string& word) {
  if (word.size() < 2 * kShortestTagPart || word.size() > kLongestWrittenTogether || !may_be_part(word) ||
      names_exactly(base, word))
    return std::nullopt;
  for (std::size_t cut = kShortestTagPart; cut + kShortestTagPart <= word.size(); ++cut) {
    std::string first = word.substr(0, cut);
    std::string second = word.substr(cut);
    if (targets.is_held_name(first + " " + second) && find_phrase_entities(base, word).empty())
      return std::pair{std::move(first), std::move(second)};
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> split_written_together(const KnowledgeBase& base, std::vector<std::string> tokens) {
  const std::shared_ptr<const HeldTargets> targets = HeldTargets::of(base);
  std::vector<std::string> split;
  split.reserve(tokens.size());
  for (std::string& token : tokens) {
    if (auto words = written_together(base, *targets, token)) {
      split.push_back(std::move(words->first));
      split.push_back(std::move(words->second));
      continue;
    }
    split.push_back(std::move(token));
  }
  return split;
}

std::vector<std::string> join_split_compounds(const KnowledgeBase& base, std::vector<std::string> tokens) {
  std::vector<std::string> joined;
  joined.reserve(tokens.size());
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (i + 1 < tokens.size() && joins(base, tokens[i], tokens[i + 1])) {
      joined.push_back(tokens[i] + tokens[i + 1]);
      ++i;
      continue;
    }
    joined.push_back(std::move(tokens[i]));
  }
  return joined;
}

std::vector<std::string> read_question_tokens(const KnowledgeBase& base, std::string_view question) {
  std::vector<std::string> tokens = respell_held_names(base, drop_idle_asides(question_tokens(question)));
  return read_predicate_names(base, join_split_compounds(base, split_written_together(base, std::move(tokens))));
}

}  // namespace tolvaran

/*
 * Widens each word of a question's phrases into the set a search accepts for it, and looks up an
 * entity's own name for subjects worded differently. read_searched_words stores both in the
 * phrases, and asked_by_entity_names then swaps the stored names in, so it gives a profile only
 * once some subject's entity name is filled.
 */
#include "src/answer/question/searched_words.h"

#include <algorithm>
#include <utility>

#include "src/answer/question/derived_forms.h"
#include "src/modules/row_lookups.h"
#include "src/modules/tokenizer.h"
#include "src/search/query_terms.h"

namespace tolvaran {
namespace {

// The words of the first entity's own name, unless some entity is named by the phrase's own
// words: then the question already says what its facts say.
std::vector<std::string> read_entity_name_words(const KnowledgeBase& base, const QuestionPhrase& phrase) {
  std::vector<std::string> own_name;
  for (const EntityRef& ref : phrase.entities) {
    const ModuleFile* module = base.module_at(ref.module_index);
    if (module == nullptr) continue;
    std::vector<std::string> name = tokenize(read_entity_name(*module, ref.entity_id));
    // One match empties the result even if an earlier entity already set own_name, so the loop
    // can't stop at the first name found.
    if (name == phrase.words) return {};
    if (own_name.empty()) own_name = std::move(name);
  }
  return own_name;
}

}  // namespace

std::vector<WordSet> widen_words(const SearchIndexSet& indexes, std::span<const std::string> words) {
  std::vector<WordSet> alternatives;
  alternatives.reserve(words.size());
  for (const std::string& word : words) {
    // One set per word, even a repeated one, so alternatives[i] belongs to words[i].
    WordSet& terms = alternatives.emplace_back();
    for (std::string& term : expand_query_terms(indexes, word)) terms.insert(std::move(term));
    for (const std::string_view form : derived_forms(word)) terms.emplace(form);
  }
  return alternatives;
}

void read_searched_words(const KnowledgeBase& base, std::vector<QuestionPhrase>& phrases) {
  if (!base.search_indexes || !base.search_indexes->any_usable()) return;
  const SearchIndexSet& indexes = *base.search_indexes;
  for (QuestionPhrase& phrase : phrases) {
    // Variants already present are kept; only an empty list is filled.
    if (phrase.alternatives.empty()) phrase.alternatives = widen_words(indexes, phrase.words);
    if (!phrase.is_subject) continue;
    phrase.entity_name = read_entity_name_words(base, phrase);
    if (!phrase.entity_name.empty()) phrase.entity_name_alternatives = widen_words(indexes, phrase.entity_name);
  }
}

std::optional<QuestionProfile> asked_by_entity_names(const QuestionProfile& profile) {
  const auto has_entity_name = [](const QuestionPhrase& phrase) {
    return phrase.is_subject && !phrase.entity_name.empty();
  };
  // Most questions name their subjects as the modules do: no copy of the profile for them.
  if (std::none_of(profile.phrases.begin(), profile.phrases.end(), has_entity_name)) return std::nullopt;
  QuestionProfile named = profile;
  for (QuestionPhrase& phrase : named.phrases) {
    if (!has_entity_name(phrase)) continue;
    // Words and alternatives must change together, since they pair up by index. The exchange also
    // empties the entity name, so passing the result in again gives nullopt.
    phrase.words = std::exchange(phrase.entity_name, {});
    phrase.alternatives = std::exchange(phrase.entity_name_alternatives, {});
  }
  return named;
}

}  // namespace tolvaran

#include "src/answer/scoring/name_words.h"

#include <utility>

#include "base/text/unicode.h"
#include "src/answer/facts/entity_ref.h"
#include "src/answer/scoring/candidate_word_tests.h"
#include "src/modules/tokenizer.h"

namespace tolvaran {

const NameWords& NameWordsCache::look_up(const ModuleFile& module, std::uint64_t module_position,
                                         std::uint32_t entity_id) {
  const auto [entry, added] = entries_.try_emplace(ModuleRow{module_position, entity_id});
  if (added) entry->second = words_of(read_entity_name(module, entity_id));
  return entry->second;
}

NameWords NameWordsCache::words_of(std::string name) const {
  NameWords words;
  words.name = std::move(name);
  words.tokens = tokenize(words.name);
  words.slots = index_.look_up(words.tokens);
  // The qualifier tells one sense of a word from another (it is often the broader term), so
  // it does not make the name echo the fact's other entity.
  const std::string_view unqualified = without_qualifier(words.name);
  if (unqualified.size() == words.name.size()) {
    words.unqualified_words = words.tokens.size();
    words.stems = sorted_stems(words.tokens, kStopwords);
  } else {
    const std::vector<std::string> unqualified_tokens = tokenize(unqualified);
    words.unqualified_words = unqualified_tokens.size();
    words.stems = sorted_stems(unqualified_tokens, kStopwords);
  }
  return words;
}

}  // namespace tolvaran

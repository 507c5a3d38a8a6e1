/*
 * Reads and splits an entity's name on the first request for its module position and entity id,
 * then answers later requests for that pair from the stored entry.
 */
#include "src/answer/name_words.h"

#include <utility>

#include "src/answer/candidate_word_tests.h"
#include "src/answer/entity_ref.h"
#include "src/modules/tokenizer.h"

namespace tolvaran {

const NameWords& NameWordsCache::look_up(const ModuleFile& module, std::uint64_t module_position,
                                         std::uint32_t entity_id) {
  const auto [entry, added] = entries_.try_emplace(ModuleRow{module_position, entity_id});
  if (added) {
    NameWords& words = entry->second;
    words.name = read_entity_name(module, entity_id);
    // The slots and stems below are both made from these tokens.
    words.tokens = tokenize(words.name);
    words.slots = index_.look_up(words.tokens);
    words.stems = sorted_stems(words.tokens, kStopwords);
  }
  return entry->second;
}

}  // namespace tolvaran

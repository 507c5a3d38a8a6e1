#pragma once
// The senses of a word that a dictionary files under another word: it keys each sense by its
// first word, so "tablet" alone names the slab, and only its facts of other words ("Pill is
// another word for tablet") name the pill.
#include <span>
#include <string>
#include <vector>

#include "src/answer/facts/entity_ref.h"
#include "src/modules/knowledge_base.h"

namespace tolvaran {

// The entities that a fact of another word says the words are another word for, found by
// keyword search: at most a few dozen facts are read, once per thread for the modules open. None
// without search indexes.
std::vector<EntityRef> find_senses_by_other_words(const KnowledgeBase& base, std::span<const std::string> words);

}  // namespace tolvaran

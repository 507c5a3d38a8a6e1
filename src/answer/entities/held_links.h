#pragma once
// The way from a phrase that names nothing a benefit or caution fact speaks of to the nearest
// entity that such facts do speak of, along the links the modules themselves hold: queasy is
// related in form to queasiness, a kind of nausea, which ginger eases; a stomach ache is part of
// indigestion.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "src/answer/facts/module_row.h"
#include "src/modules/knowledge_base.h"

namespace tolvaran {

struct HeldReach {
  // The reached entity's name, a qualifier in parentheses aside: the words the facts about it
  // carry ("nausea").
  std::string name;
  // The facts walked, from the phrase's own entity to the reached one, in walking order.
  std::vector<ModuleRow> links;
};

// Whether some module holds a benefit or caution fact with an entity that `name` names at one
// of its ends (read as a noun first).
bool is_spoken_of_by_remedy_facts(const KnowledgeBase& base, const std::string& name);

// The own name, a qualifier aside, of the first entity `name` names that a benefit or caution
// fact speaks of: "common cold" for "sneezing". None when no such fact speaks of it.
std::optional<std::string> find_held_entity_name(const KnowledgeBase& base, const std::string& name);

// For a phrase none of whose entities a benefit or caution fact speaks of, the nearest entity
// that one does, reached over kind-of, part-of, other-word, word-form and similar-to links of the
// phrase's entities (a few links, a capped number of entities); none when the phrase's own
// entities are spoken of or nothing is reached. Reads a bounded number of rows, once per thread
// for the modules open; never fails.
std::optional<HeldReach> find_held_by_links(const KnowledgeBase& base, std::span<const std::string> words);

// For two words of one trouble that no module names together, the held entity that the pair names
// once one word is read as what it is another word for: "tummy ache" is a stomach ache, part of
// indigestion. None otherwise. Searches the modules' indexes for each word's other words.
std::optional<HeldReach> find_held_by_other_words(const KnowledgeBase& base, std::span<const std::string> words);

// For a phrase none of whose entities a caution fact speaks of, a word before its last that names
// a thing a caution fact speaks of ("garlic bread": garlic), else a thing that holds one of its
// entities and that a caution fact speaks of, one link away ("Turmeric contains curcumin":
// turmeric's cautions are curcumin's); none otherwise. Reads a bounded number of rows; never
// fails.
std::optional<HeldReach> find_caution_by_holders(const KnowledgeBase& base, std::span<const std::string> words);

}  // namespace tolvaran

#pragma once
// Finding entities by a text: in one module, and in every module of the knowledge base.
// Reading an entity's name (read_entity_name) is declared with the entity records.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/answer/facts/entity_ref.h"
#include "src/modules/knowledge_base.h"
#include "src/modules/module_file.h"

namespace tolvaran {

// The entity id that the module gives the text: the row id when the text is a key of the
// entity-name table, else the id stored in the surface-table row keyed by it. None for an
// empty text, a text neither table holds, or a surface row without its separator byte; a row
// that ends right after the separator gives id 0.
std::optional<std::uint32_t> find_entity_by_surface(const ModuleFile& module, std::string_view text);

// The entity that the module keeps as the word's noun reading, the surface "<word> (noun)": a
// word whose own sense is no noun ("bear", the verb) keeps its noun sense so, for a question
// that asks about a thing ("is a bear a mammal"). None when the module keeps none.
std::optional<std::uint32_t> find_noun_reading(const ModuleFile& module, std::string_view word);

// The entities of the first candidate text that some module knows: the phrase itself, then
// its singular forms, then its possessive forms ("st johns wort": st john's wort), then its
// forms with a plain first verb ("throwing up": throw up); with `noun`, each candidate's noun
// reading before the candidate. When none is known, a rewording of the phrase (reword_phrase:
// "japans capital city" for "capital of japan") whose entities are of the kind its left-out
// word names. One ref per module that knows the text, in module order; `text` is the candidate
// or rewording that named them, empty when none did, and `reworded` says whether it was a
// possessive form, a plain verb form or a rewording: words of a wording that the module does
// not hold, which the question means as `text`.
struct PhraseReading {
  std::vector<EntityRef> refs;
  std::string text;
  bool reworded = false;
};
PhraseReading read_phrase_entities(const KnowledgeBase& base, const std::string& phrase, bool noun = false);

// read_phrase_entities' refs.
std::vector<EntityRef> find_phrase_entities(const KnowledgeBase& base, const std::string& phrase, bool noun = false);

// The entities that the phrase's noun reading names where a module files one apart from what the
// phrase names by itself ("bear (noun)", the animal, beside "bear", the verb); none for most.
std::vector<EntityRef> find_noun_readings(const KnowledgeBase& base, const std::string& phrase);

// The senses a module files under the phrase and a qualifier ("cinnamon (spice)", "panic
// (terror)"), at most `limit` per module, in module order; what the phrase names by itself
// is not among them.
std::vector<EntityRef> find_other_senses(const KnowledgeBase& base, const std::string& phrase, std::size_t limit);

// The singular form of a phrase that ends in a plural, when the phrase should be read as it:
// the phrase names no entity and the singular does ("mammals"), or the phrase is only another
// name of an entity that the singular names by its own name ("tomatoes"), or `plural_subject`
// is set (the question asks "are bats ...") and the singular names an entity. None otherwise.
std::optional<std::string> find_singular_reading(const KnowledgeBase& base, const std::string& phrase,
                                                 bool plural_subject);

}  // namespace tolvaran

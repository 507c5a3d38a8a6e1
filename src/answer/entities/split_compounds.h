#pragma once
// Words people write apart that the modules hold as one: "belly ache" is the dictionary's
// "bellyache", "heart burn" its "heartburn"; and names written together as a tag.
#include <string>
#include <string_view>
#include <vector>

#include "src/modules/knowledge_base.h"

namespace tolvaran {

// The tokens with each pair of neighbours joined where the modules know the joined word and
// not the two apart. Only content words of four letters or more join, so that "every day" and
// "work out" stay as written, and a word a remedy module speaks of keeps its own reading ("ginger
// bread" asks about ginger).
std::vector<std::string> join_split_compounds(const KnowledgeBase& base, std::vector<std::string> tokens);

// The tokens with each word that no module names, but that is two words written together which a
// remedy module speaks of as one name, written apart: the tag "#commoncold" is "common cold".
std::vector<std::string> split_written_together(const KnowledgeBase& base, std::vector<std::string> tokens);

// The question's tokens (question_tokens) with misspelt names read as the names they miss
// (misspelt_names.h), names written together as tags written apart, split compounds joined, and
// names told as a statement about their noun read as names (predicate_names.h).
std::vector<std::string> read_question_tokens(const KnowledgeBase& base, std::string_view question);

}  // namespace tolvaran

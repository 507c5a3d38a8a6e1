#pragma once
// The relations that give other words for a thing: one that says outright that a word is
// another word for it ("Dog is another word for domestic dog"), and one that says it is similar
// ("Small is similar to bitty"). A module names them by their words.
#include <optional>
#include <string>
#include <string_view>

#include "src/modules/knowledge_base.h"

namespace tolvaran {

inline constexpr std::string_view kOtherWordRelationWords = "another word for";
inline constexpr std::string_view kSimilarRelationWords = "similar to";

struct OtherWordRelations {
  std::optional<std::string> other_word;  // the relation that "another word for" names
  std::optional<std::string> similar;     // the relation that "similar to" names
};

OtherWordRelations find_other_word_relations(const KnowledgeBase& kb);

// The relation whose facts are left out of the answer to a question with this relation hint:
// a fact that gives another word for its subject answers only a question that asks for one, or
// for what a word means (`defines`, asks_meaning: "what does ubiquitous mean"), and would otherwise push out
// what the question asks of the thing. None when the question asks for it or no module has it.
std::optional<std::string> left_out_relation(const OtherWordRelations& relations,
                                             const std::optional<std::string>& hint, bool defines = false);

// Whether a fact of `relation` answers a question that asks for another word (its hint is the
// other-word relation) as well as the hint's own facts do: the similar relation does.
bool stands_in_for_hint(const OtherWordRelations& relations, std::string_view relation,
                        const std::optional<std::string>& hint);

struct TwoWords {
  std::string word;
  std::string other_word;
};

// The two words of a statement that one is another word for the other ("Little is another word
// for small."): the text before the relation's words (without a closing "is") and after them
// (without the closing full stop). None when the statement does not hold the words.
std::optional<TwoWords> split_other_word_statement(std::string_view statement);

}  // namespace tolvaran

#pragma once
// Facts of one module that link the same two words: spelling variants of one link ("Colourless
// is the opposite of colourful", "Colorless is the opposite of colorful", both joining the same
// two entities by one relation) and one pair of words linked by several relations ("Felicitous
// is another word for happy", "Happy is similar to felicitous", "Happy is related to
// felicitous"). An answer states each pair once, by its strongest relation.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "src/answer/scoring/scored_fact.h"
#include "src/answer/selection/statement_words.h"
#include "src/modules/knowledge_base.h"

namespace tolvaran {

// What tells a fact's link: its module, relation, the two entities it joins (as describe_claim
// keeps them) and the words it links, the content words of its statement that are none of its
// relation's surfaces ("felicit", "happi"); empty when the statement links fewer than two words.
// All empty for a relation that links no words (word_link_strength).
struct WordLink {
  std::uint64_t module = 0;
  std::string relation;
  std::string subject;
  std::string object;
  SortedWords words;
};

// The content words of each relation's surfaces, read once per module and relation for one
// answer.
class RelationSurfaceWords {
 public:
  const SortedWords& of(const KnowledgeBase& kb, std::uint64_t module, std::string_view relation);

 private:
  std::map<std::uint64_t, std::map<std::string, SortedWords, std::less<>>> words_;  // module -> relation -> words
};

WordLink describe_word_link(const KnowledgeBase& kb, const ScoredFact& fact, const ClaimWords& claim,
                            RelationSurfaceWords& surfaces);

// True when the two facts, of relations that link words, join the same two entities of one
// module by one relation (two spellings of one link; an entity joined to itself excepted), or
// link the same words.
bool links_same_words(const WordLink& a, const WordLink& b);

// How strongly a relation ties two words, the strongest highest: another word for, the opposite
// of, similar to, then the other relations that link words (related to, related in form,
// pertains to); none for a relation that links things rather than words.
std::optional<int> word_link_strength(std::string_view relation);

}  // namespace tolvaran

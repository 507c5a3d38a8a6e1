#pragma once
// Word tests that candidate scoring applies to a fact: phrase containment, the stems of a
// fact's subject and object, and passive forms of relation names.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "src/answer/question/question_phrase.h"
#include "src/answer/words/word_set.h"

namespace tolvaran {

// True when every word position of the phrase is matched by some token: the token equals the
// word, or lies in the position's non-empty alternatives set. Tokens are lower-cased words.
bool phrase_in_tokens(const QuestionPhrase& phrase, std::span<const std::string> tokens);

// The distinct stems of the tokens that are not among `excluded`, sorted: a set that needs
// no hashing to build or to compare, as candidate scoring does for every hit.
std::vector<std::string> sorted_stems(std::span<const std::string> tokens, std::span<const std::string_view> excluded);

// True when `other` is a passive form of `name`: CAUSED_BY of CAUSES, CONTAINED_IN of
// CONTAINS. Not symmetric.
bool is_passive_form(std::string_view name, std::string_view other);

}  // namespace tolvaran

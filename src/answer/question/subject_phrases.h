#pragma once
// Subject phrases: what an entity match names once the question's filler around it is trimmed
// and comparisons ("x or y", "x vs y") are split into their parts.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "src/answer/question/question_phrase.h"
#include "src/answer/question/relation_phrase.h"

namespace tolvaran {

struct TokenRange {
  std::size_t begin = 0;
  std::size_t end = 0;  // one past the last token
};

// The range without the leading and trailing tokens that do not name the subject. From the
// front: relation-phrase tokens, filler, aspect and stopwords, words that frame the question
// (frames_question), and action verbs while two or more tokens remain. From the back:
// relation-phrase tokens, and those weak words of 3 bytes or more other than "health" (so
// "vitamin c" and "heart health" stay whole).
TokenRange trim_subject_range(std::span<const std::string> tokens, TokenRange range,
                              const std::optional<RelationPhrase>& relation);

// Whether the range still names a subject once trimmed: some token of it is left that is not a
// separator ("or", "vs", "and", "versus").
bool gives_subject_phrase(std::span<const std::string> tokens, TokenRange range,
                          const std::optional<RelationPhrase>& relation);

// Trims the range, splits it at "or", "vs", "and" and "versus", and appends one subject phrase
// per run not already in `phrases`. Covers the runs' tokens and the separator after each run
// that was kept (or that ends an empty run); the separator after a repeated run stays uncovered.
// `covered` holds one flag per token. A range that is `one_name` a module holds whole is not
// split: "tossing and turning".
void add_subject_phrases(std::span<const std::string> tokens, TokenRange range,
                         const std::optional<RelationPhrase>& relation, std::vector<bool>& covered,
                         std::vector<QuestionPhrase>& phrases, bool one_name = false);

}  // namespace tolvaran

#pragma once
// Question phrases written compactly for comparisons: "words@position=weight", then "S" for a
// subject phrase and "+n" per alternatives set of n words.
#include <fmt/format.h>

#include <string>
#include <vector>

#include "src/answer/question/question_phrase.h"
#include "src/answer/words/question_tokens.h"

namespace tolvaran::testing {

inline std::string phrase_text(const QuestionPhrase& phrase) {
  std::string text = fmt::format("{}@{}={}", join_tokens(phrase.words), phrase.position, phrase.weight);
  if (phrase.is_subject) text += "S";
  for (const WordSet& set : phrase.alternatives) text += fmt::format("+{}", set.size());
  return text;
}

inline std::vector<std::string> phrase_texts(const std::vector<QuestionPhrase>& phrases) {
  std::vector<std::string> out;
  for (const QuestionPhrase& phrase : phrases) out.push_back(phrase_text(phrase));
  return out;
}

}  // namespace tolvaran::testing

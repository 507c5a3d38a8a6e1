#include "src/answer/question/subject_phrases.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "src/answer/words/aspect_words.h"
#include "src/answer/question/compared_sides.h"
#include "src/answer/question/phrase_weights.h"
#include "src/answer/question/question_frame_words.h"
#include "src/answer/question/question_word_lists.h"
#include "src/answer/words/word_list_tests.h"
#include "src/modules/tokenizer.h"

namespace tolvaran {
namespace {

// Shorter tokens (the "c" of "vitamin c") are kept at the end of a subject.
constexpr std::size_t kShortestTrailingTrim = 3;
constexpr std::string_view kKeptTrailingWord = "health";

bool in_relation(const std::optional<RelationPhrase>& relation, std::size_t token) {
  return relation && relation->covers(token);
}

bool is_weak_word(std::span<const std::string> tokens, std::size_t i) {
  const std::string& token = tokens[i];
  return in_word_list(token, kFillerWords) || in_word_list(token, kAspectWords) || is_stopword(token) ||
         frames_question(tokens, i);
}

bool holds_phrase(const std::vector<QuestionPhrase>& phrases, std::span<const std::string> words) {
  return std::any_of(phrases.begin(), phrases.end(), [words](const QuestionPhrase& phrase) {
    return std::equal(phrase.words.begin(), phrase.words.end(), words.begin(), words.end());
  });
}

// Covers the run and appends it as a phrase unless the list already holds it. Returns whether
// the separator that ends the run is covered too.
bool add_run(std::span<const std::string> tokens, TokenRange run, std::vector<bool>& covered,
             std::vector<QuestionPhrase>& phrases) {
  if (run.begin == run.end) return true;
  std::fill(covered.begin() + run.begin, covered.begin() + run.end, true);
  const std::span<const std::string> words = tokens.subspan(run.begin, run.end - run.begin);
  if (holds_phrase(phrases, words)) return false;
  phrases.push_back(QuestionPhrase{.words = {words.begin(), words.end()},
                                   .alternatives = {},
                                   .position = run.begin,
                                   .weight = kSubjectPhraseWeight,
                                   .is_subject = true});
  return true;
}

TokenRange trim_range(std::span<const std::string> tokens, TokenRange range,
                      const std::optional<RelationPhrase>& relation, bool keep_named_words) {
  std::size_t s = std::min(range.begin, tokens.size());
  std::size_t e = std::clamp(range.end, s, tokens.size());
  const auto weak = [&](std::size_t i) {
    if (!keep_named_words) return is_weak_word(tokens, i);
    return is_stopword(tokens[i]) || frames_question(tokens, i) || in_word_list(tokens[i], kJoiningWords) ||
           tokens[i] == kBetween;
  };
  while (s < e) {
    const std::string& token = tokens[s];
    const bool drop = in_relation(relation, s) || weak(s) ||
                      (!keep_named_words && e - s >= 2 && in_word_list(token, kActionVerbs));
    if (!drop) break;
    ++s;
  }
  while (s < e) {
    const std::string& token = tokens[e - 1];
    const bool drop = in_relation(relation, e - 1) ||
                      (token.size() >= kShortestTrailingTrim && token != kKeptTrailingWord && weak(e - 1));
    if (!drop) break;
    --e;
  }
  return {s, e};
}

}  // namespace

TokenRange trim_subject_range(std::span<const std::string> tokens, TokenRange range,
                              const std::optional<RelationPhrase>& relation) {
  // A compared side keeps its words: "effect" in "the difference between affect and effect"; so
  // does the word a dictionary question asks about: "what does effect mean".
  if (names_compared_side(tokens, range) || names_word_asked(tokens, range))
    return trim_range(tokens, range, relation, true);
  const TokenRange trimmed = trim_range(tokens, range, relation, false);
  // A name of several words keeps its weak words when something else of it is left: "food
  // poisoning", "high blood pressure" and "natural gas" are not "poisoning", "blood pressure"
  // and "gas". Only the question's own words around it go.
  if (trimmed.begin == trimmed.end || range.end - range.begin < 2) return trimmed;
  return trim_range(tokens, range, relation, true);
}

bool gives_subject_phrase(std::span<const std::string> tokens, TokenRange range,
                          const std::optional<RelationPhrase>& relation) {
  const TokenRange kept = trim_subject_range(tokens, range, relation);
  for (std::size_t i = kept.begin; i < kept.end; ++i)
    if (!in_word_list(tokens[i], kSeparators)) return true;
  return false;
}

void add_subject_phrases(std::span<const std::string> tokens, TokenRange range,
                         const std::optional<RelationPhrase>& relation, std::vector<bool>& covered,
                         std::vector<QuestionPhrase>& phrases, bool one_name) {
  const TokenRange kept = trim_subject_range(tokens, range, relation);
  std::size_t run_start = kept.begin;
  for (std::size_t i = kept.begin; i <= kept.end; ++i) {
    const bool at_end = i == kept.end;
    if (!at_end && (one_name || !in_word_list(tokens[i], kSeparators))) continue;
    const bool cover_separator = add_run(tokens, {run_start, i}, covered, phrases);
    if (!at_end && cover_separator) covered[i] = true;
    run_start = i + 1;
  }
}

}  // namespace tolvaran

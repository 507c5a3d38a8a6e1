/*
 * Narrows the entities matched in a question to those whose facts should be read. The overloads
 * form a chain: the first derives tokens, matches and relation phrase, the next adds the frame,
 * and the last decides, so a caller that already holds these values can enter further along. The
 * choice by names stands apart from that chain and works on positions alone.
 */
#include "src/answer/retrieval/topic_entities.h"

#include <algorithm>
#include <numeric>
#include <optional>

#include "src/answer/entities/entity_matching.h"
#include "src/answer/entities/split_compounds.h"
#include "src/answer/words/aspect_words.h"
#include "src/answer/question/profile_question.h"
#include "src/answer/words/question_tokens.h"
#include "src/answer/question/relation_phrase.h"
#include "src/answer/question/subject_phrases.h"

namespace tolvaran {
namespace {

void append_refs(std::vector<EntityRef>& refs, const EntityMatch& match) {
  for (const EntityRef& ref : match.refs)
    if (std::find(refs.begin(), refs.end(), ref) == refs.end()) refs.push_back(ref);
}

}  // namespace

std::vector<std::size_t> select_topic_entities(std::span<const std::string> names) {
  // The length carries the result: no names give an empty list, and one name gives {0} even when
  // it is an aspect word.
  if (names.size() <= 1) return std::vector<std::size_t>(names.size(), 0);
  std::vector<std::size_t> topics;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!is_aspect_word(names[i])) topics.push_back(i);
  }
  // Three names that are all aspect words give 0, 1, 2 rather than nothing.
  if (topics.empty()) {
    topics.resize(names.size());
    std::iota(topics.begin(), topics.end(), std::size_t{0});
  }
  return topics;
}

std::vector<EntityRef> select_retrieval_entities(const KnowledgeBase& base, std::string_view question) {
  const std::vector<std::string> tokens = read_question_tokens(base, question);
  // Matches hold positions into the tokens, so both must come from the same token list.
  return select_retrieval_entities(base, tokens, match_entities(base, tokens), find_relation_phrase(base, tokens));
}

std::vector<EntityRef> select_retrieval_entities(const KnowledgeBase& base, std::span<const std::string> tokens,
                                                 std::span<const EntityMatch> matches,
                                                 const std::optional<RelationPhrase>& relation) {
  return select_retrieval_entities(base, tokens, matches, relation, read_frame(base, tokens, matches));
}

std::vector<EntityRef> select_retrieval_entities(const KnowledgeBase& base, std::span<const std::string> tokens,
                                                 std::span<const EntityMatch> matches,
                                                 const std::optional<RelationPhrase>& relation,
                                                 const QuestionFrame& frame) {
  const std::vector<MatchRole> roles = classify_matches(base, tokens, matches, relation, frame);
  std::vector<EntityRef> subjects;
  for (std::size_t m = 0; m < matches.size(); ++m) {
    const EntityMatch& match = matches[m];
    // The end is exclusive: a match at 2 of length 3 covers {2, 5}, tokens 2 to 4.
    const TokenRange span{static_cast<std::size_t>(match.start), static_cast<std::size_t>(match.start + match.length)};
    // Roles run parallel to the matches, and a match must pass both tests to count.
    if (roles[m] == MatchRole::Subject && gives_subject_phrase(tokens, span, relation)) append_refs(subjects, match);
  }
  if (!subjects.empty()) return subjects;
  return distinct_entities(matches);
}

}  // namespace tolvaran

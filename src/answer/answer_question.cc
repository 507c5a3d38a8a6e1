#include "src/answer/answer_question.h"

#include "base/text/unicode.h"
#include "src/answer/entity_lookup.h"
#include "src/answer/entity_matching.h"
#include "src/answer/fact_retrieval.h"
#include "src/answer/profile_question.h"
#include "src/answer/related_questions.h"
#include "src/answer/topic_entities.h"

namespace tolvaran {

Result<Answer> answer_question(const KnowledgeBase& kb, std::string_view question, std::uint64_t fact_limit,
                               std::uint64_t related_count) {
  const std::vector<EntityRef> refs = match_question_entities(kb, question);
  std::vector<std::string> names;
  names.reserve(refs.size());
  for (const EntityRef& ref : refs)
    names.push_back(ref.module_index < kb.modules.size() ? read_entity_name(*kb.modules[ref.module_index], ref.entity_id)
                                                         : std::string());
  const std::vector<std::size_t> topics = select_topic_entities(names);

  auto facts = retrieve_facts(kb, question, fact_limit, select_retrieval_entities(kb, question));
  if (!facts) return std::unexpected(facts.error());

  Answer answer;
  answer.supporting_facts = std::move(*facts);
  answer.matched = !refs.empty() && !answer.supporting_facts.empty();

  std::string subject;
  if (auto resolved = resolve_question_subject(kb, question)) {
    subject = std::move(*resolved);
  } else if (!topics.empty() && !names[topics.front()].empty()) {
    subject = names[topics.front()];
  } else {
    subject = std::string(trim_white_space(question));
  }
  answer.concept_map = build_concept_map(kb, std::move(subject), answer.supporting_facts);
  answer.related_questions = compose_related_questions(answer.concept_map, related_count);
  if (answer.matched) answer.summary = compose_summary(kb, question);
  return answer;
}

Result<std::vector<SupportingFact>> retrieve_question_facts(const KnowledgeBase& kb, std::string_view question,
                                                            std::uint64_t fact_limit) {
  return retrieve_facts(kb, question, fact_limit, select_retrieval_entities(kb, question));
}

std::optional<std::string> resolve_question_subject(const KnowledgeBase& kb, std::string_view question) {
  const QuestionProfile profile = profile_question(kb, question);
  const auto subjects = select_subject_phrases(profile.phrases);
  if (subjects.empty()) return std::nullopt;
  const std::vector<std::string>& words = subjects.front().get().words;
  std::string joined;
  for (std::size_t i = 0; i < words.size(); ++i) (joined += (i ? " " : "")) += words[i];
  for (const ModuleHandle& module : kb.modules) {
    if (const auto id = find_entity_by_surface(*module, joined)) {
      std::string name = read_entity_name(*module, *id);
      if (!name.empty()) return name;
    }
  }
  return joined;
}

}  // namespace tolvaran

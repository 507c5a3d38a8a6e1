#include "src/answer/scoring/contents_leads.h"

#include <algorithm>
#include <string>

#include "src/answer/question/profile_question.h"
#include "src/answer/scoring/fact_leads.h"
#include "src/answer/scoring/name_words.h"
#include "src/answer/facts/relation_families.h"
#include "src/modules/tokenizer.h"

namespace tolvaran {
namespace {

bool is_subject_name(const QuestionProfile& profile, std::string_view name) {
  const std::vector<std::string> words = tokenize(without_qualifier(name));
  const auto subjects = select_subject_phrases(profile.phrases);
  return std::any_of(subjects.begin(), subjects.end(),
                     [&words](const QuestionPhrase& phrase) { return phrase.words == words; });
}

bool gives_contents(const ScoredFact& scored, const QuestionProfile& profile) {
  const SupportingFact& fact = scored.fact;
  if (is_holding_relation(fact.relation)) return is_subject_name(profile, fact.subject);
  if (is_held_relation(fact.relation)) return is_subject_name(profile, fact.object);
  return false;
}

}  // namespace

void lead_with_contents(std::vector<ScoredFact>& scored, const QuestionProfile& profile) {
  if (!profile.asks_contents) return;
  lead_with(scored, [&profile](const ScoredFact& fact) { return gives_contents(fact, profile); });
}

}  // namespace tolvaran

#include "src/answer/scoring/contents_leads.h"

#include <algorithm>
#include <optional>
#include <string>

#include "src/answer/question/profile_question.h"
#include "src/answer/scoring/name_words.h"
#include "src/answer/scoring/relation_families.h"
#include "src/answer/scoring/score_order.h"
#include "src/modules/tokenizer.h"

namespace tolvaran {
namespace {

// More than the largest evidence bonus that ordering the citations adds (0.5).
constexpr float kLeadMargin = 0.6f;

bool names_a_subject(const QuestionProfile& profile, std::string_view name) {
  const std::vector<std::string> words = tokenize(without_qualifier(name));
  const auto subjects = select_subject_phrases(profile.phrases);
  return std::any_of(subjects.begin(), subjects.end(),
                     [&words](const QuestionPhrase& phrase) { return phrase.words == words; });
}

bool gives_contents(const ScoredFact& scored, const QuestionProfile& profile) {
  const SupportingFact& fact = scored.fact;
  if (is_holding_relation(fact.relation)) return names_a_subject(profile, fact.subject);
  if (is_held_relation(fact.relation)) return names_a_subject(profile, fact.object);
  return false;
}

}  // namespace

void lead_with_contents(std::vector<ScoredFact>& scored, const QuestionProfile& profile) {
  if (!profile.asks_contents) return;
  std::vector<bool> contents(scored.size());
  std::optional<float> worst_contents;
  std::optional<float> best_other;
  for (std::size_t i = 0; i < scored.size(); ++i) {
    const float score = scored[i].fact.score;
    contents[i] = gives_contents(scored[i], profile);
    if (contents[i]) {
      worst_contents = worst_contents ? std::min(*worst_contents, score) : score;
    } else if (!best_other) {
      best_other = score;
    }
  }
  if (!worst_contents || !best_other || *worst_contents > *best_other + kLeadMargin) return;
  const float by = *best_other - *worst_contents + kLeadMargin;
  for (std::size_t i = 0; i < scored.size(); ++i) {
    if (!contents[i]) continue;
    scored[i].cov = scored[i].cov + by;
    scored[i].fact.score = sum_components(scored[i]);
  }
  sort_by_score_descending(scored, [](const ScoredFact& s) { return s.fact.score; });
}

}  // namespace tolvaran

#include "src/answer/scoring/question_leads.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "src/answer/question/phrase_weights.h"
#include "src/answer/question/profile_question.h"
#include "src/answer/scoring/score_order.h"

namespace tolvaran {
namespace {

// More than the largest evidence bonus that ordering the citations adds (0.5).
constexpr float kLeadMargin = 0.6f;
constexpr std::size_t kSeveral = 2;

void raise(ScoredFact& fact, float by) {
  fact.cov = fact.cov + by;
  fact.fact.score = sum_components(fact);
}

void order_by_score(std::vector<ScoredFact>& scored) {
  sort_by_score_descending(scored, [](const ScoredFact& s) { return s.fact.score; });
}

std::size_t count_content_phrases(const QuestionProfile& profile) {
  const auto is_content = [](const QuestionPhrase& p) { return p.weight >= kContentWordWeight; };
  return static_cast<std::size_t>(std::count_if(profile.phrases.begin(), profile.phrases.end(), is_content));
}

}  // namespace

void lead_with_most_named(std::vector<ScoredFact>& scored, const QuestionProfile& profile) {
  if (profile.two_sided || profile.copular || count_content_phrases(profile) < kSeveral) return;
  const auto names_several = [](const ScoredFact& fact) { return fact.named_content >= kSeveral; };
  std::optional<float> best_single;
  std::optional<float> worst_several;
  for (const ScoredFact& fact : scored) {
    if (names_several(fact)) {
      worst_several = worst_several ? std::min(*worst_several, fact.fact.score) : fact.fact.score;
    } else if (!best_single) {
      best_single = fact.fact.score;
    }
  }
  if (!best_single || !worst_several || *worst_several > *best_single + kLeadMargin) return;
  const float by = *best_single - *worst_several + kLeadMargin;
  for (ScoredFact& fact : scored) {
    if (names_several(fact)) raise(fact, by);
  }
  order_by_score(scored);
}

void lead_with_first_subject(std::vector<ScoredFact>& scored, const QuestionProfile& profile) {
  if (profile.intent != QuestionIntent::Risk || profile.two_sided || scored.empty()) return;
  if (select_subject_phrases(profile.phrases).size() < kSeveral || scored.front().names_first_subject) return;
  const auto lead =
      std::find_if(scored.begin(), scored.end(), [](const ScoredFact& fact) { return fact.names_first_subject; });
  if (lead == scored.end()) return;
  raise(*lead, scored.front().fact.score - lead->fact.score + kLeadMargin);
  order_by_score(scored);
}

}  // namespace tolvaran

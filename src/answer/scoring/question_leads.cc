#include "src/answer/scoring/question_leads.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "src/answer/question/phrase_weights.h"
#include "src/answer/question/profile_question.h"
#include "src/answer/scoring/relation_families.h"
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

// Raises every fact that `leads` holds for above every other fact, when some other fact would
// come first or too close: by the gap between the best other fact and the worst leading one,
// plus the margin. Keeps the order when no fact or every fact leads.
template <typename Leads>
void lead_with(std::vector<ScoredFact>& scored, Leads leads) {
  std::optional<float> best_other;
  std::optional<float> worst_leading;
  for (const ScoredFact& fact : scored) {
    if (leads(fact)) {
      worst_leading = worst_leading ? std::min(*worst_leading, fact.fact.score) : fact.fact.score;
    } else if (!best_other) {
      best_other = fact.fact.score;
    }
  }
  if (!best_other || !worst_leading || *worst_leading > *best_other + kLeadMargin) return;
  const float by = *best_other - *worst_leading + kLeadMargin;
  for (ScoredFact& fact : scored) {
    if (leads(fact)) raise(fact, by);
  }
  order_by_score(scored);
}

std::size_t count_content_phrases(const QuestionProfile& profile) {
  const auto is_content = [](const QuestionPhrase& p) { return p.weight >= kContentWordWeight; };
  return static_cast<std::size_t>(std::count_if(profile.phrases.begin(), profile.phrases.end(), is_content));
}

}  // namespace

void lead_with_most_named(std::vector<ScoredFact>& scored, const QuestionProfile& profile) {
  if (profile.two_sided || profile.copular || count_content_phrases(profile) < kSeveral) return;
  lead_with(scored, [](const ScoredFact& fact) { return fact.named_content >= kSeveral; });
}

void lead_with_cautions(std::vector<ScoredFact>& scored, const QuestionProfile& profile) {
  if (!profile.about_risks || profile.two_sided || scored.empty()) return;
  const bool several = select_subject_phrases(profile.phrases).size() >= kSeveral;
  const auto is_asked = [several](const ScoredFact& fact) { return !several || fact.names_first_subject; };
  if (several) lead_with(scored, is_asked);
  lead_with(scored, [&is_asked](const ScoredFact& fact) {
    return is_asked(fact) && is_caution_relation(fact.fact.relation);
  });
}

}  // namespace tolvaran

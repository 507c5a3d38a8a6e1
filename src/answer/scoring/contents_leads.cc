/*
 * Moves facts about what something holds to the front of a scored list, for two kinds of question.
 * Both entry points check their profile flag, find each fact's holder through holder_of and pass a
 * test to lead_with, which raises the scores and sorts again. They differ in the test: the holder
 * is a subject of the question, or the modules know it as a thing taken.
 */
#include "src/answer/scoring/contents_leads.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "src/answer/entities/phrase_kind.h"
#include "src/answer/question/profile_question.h"
#include "src/answer/scoring/fact_leads.h"
#include "src/answer/scoring/name_words.h"
#include "src/answer/facts/relation_families.h"
#include "src/modules/tokenizer.h"

namespace tolvaran {
namespace {

// The name must have exactly the phrase's words in the same order: "Spinach (raw)" fits the phrase
// "spinach", but "spinach leaves" does not. Alternatives of the phrase are not consulted.
bool is_subject_name(const QuestionProfile& profile, std::string_view name) {
  const std::vector<std::string> words = tokenize(without_qualifier(name));
  const auto subjects = select_subject_phrases(profile.phrases);
  return std::any_of(subjects.begin(), subjects.end(),
                     [&words](const QuestionPhrase& phrase) { return phrase.words == words; });
}

// The holder of a fact of holding: the subject of "Spinach contains iron", the object of "Iron
// is a substance in steel"; none for other facts.
std::optional<std::string_view> holder_of(const SupportingFact& fact) {
  if (is_holding_relation(fact.relation)) return fact.subject;
  if (is_held_relation(fact.relation)) return fact.object;
  return std::nullopt;
}

bool gives_contents(const ScoredFact& scored, const QuestionProfile& profile) {
  const std::optional<std::string_view> holder = holder_of(scored.fact);
  return holder && is_subject_name(profile, *holder);
}

}  // namespace

void lead_with_taken_holders(std::vector<ScoredFact>& scored, const QuestionProfile& profile,
                               const KnowledgeBase& kb) {
  if (!profile.asks_taken_holders) return;
  // Each holder is looked up once.
  std::vector<std::pair<std::string, bool>> judged;
  // lead_with asks about a fact once while comparing scores and again while raising them, so the
  // remembered verdicts also serve the second pass.
  const auto taken = [&](const ScoredFact& fact) {
    const std::optional<std::string_view> holder = holder_of(fact.fact);
    if (!holder) return false;
    for (const auto& [name, fits] : judged)
      if (name == *holder) return fits;
    const bool fits = find_phrase_kind(kb, tokenize(without_qualifier(*holder))) == PhraseKind::Taken;
    judged.emplace_back(std::string(*holder), fits);
    return fits;
  };
  lead_with(scored, taken);
}

void lead_with_contents(std::vector<ScoredFact>& scored, const QuestionProfile& profile) {
  if (!profile.asks_contents) return;
  // With another fact at 2.0 and contents facts at 1.9 and 1.5, both gain 2.0 - 1.5 + 0.6 = 1.1
  // and end at 3.0 and 2.6.
  lead_with(scored, [&profile](const ScoredFact& fact) { return gives_contents(fact, profile); });
}

}  // namespace tolvaran

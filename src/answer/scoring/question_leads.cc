#include "src/answer/scoring/question_leads.h"

#include <algorithm>
#include <cstddef>

#include "src/answer/question/phrase_weights.h"
#include "src/answer/question/profile_question.h"
#include "src/answer/scoring/fact_leads.h"
#include "src/answer/facts/relation_families.h"
#include "src/answer/scoring/candidate_word_tests.h"
#include "src/modules/tokenizer.h"

namespace tolvaran {
namespace {

constexpr std::size_t kSeveral = 2;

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
  const auto asked_caution = [&is_asked](const ScoredFact& fact) {
    return is_asked(fact) && is_caution_relation(fact.fact.relation);
  };
  // Where nothing cautions about the first of several things, a caution about another leads:
  // "is milk with turmeric ok" is answered by what turmeric may do. Only a caution about one of
  // the things asked of, not one that merely names a circumstance or another word of the
  // question: a caution about ginger and warfarin does not answer "can i have chamomile tea while
  // on warfarin".
  if (several && std::none_of(scored.begin(), scored.end(), asked_caution)) {
    lead_with(scored, [&profile](const ScoredFact& fact) {
      if (!is_caution_relation(fact.fact.relation)) return false;
      const std::vector<std::string> cautioned = tokenize(fact.fact.subject);
      return std::any_of(profile.phrases.begin(), profile.phrases.end(), [&cautioned](const QuestionPhrase& phrase) {
        return phrase.is_subject && !phrase.circumstance && phrase_in_tokens(phrase, cautioned);
      });
    });
  }
  lead_with(scored, asked_caution);
  // What the question asks about in the circumstance it names comes first of all: "Ginger may
  // ease nausea and vomiting in early pregnancy" for "I'm pregnant, is ginger ok", before a
  // caution about ginger and warfarin, which the question does not name.
  if (several) lead_with(scored, [](const ScoredFact& fact) { return fact.names_first_subject && fact.names_circumstance; });
}

void lead_with_entity_name(std::vector<ScoredFact>& scored, const QuestionProfile& profile) {
  if (profile.two_sided || profile.about_risks) return;
  if (profile.intent != QuestionIntent::Definition && profile.intent != QuestionIntent::General) return;
  const auto subjects = select_asked_subjects(profile.phrases);
  if (subjects.size() != 1 || subjects.front().get().entity_name.empty()) return;
  const QuestionPhrase& asked = subjects.front();
  const auto names_asked = [&asked](const ScoredFact& fact) {
    return phrase_in_tokens(asked, tokenize(fact.fact.statement));
  };
  const auto joins = [&](const ScoredFact& fact) {
    const SupportingFact& f = fact.fact;
    return is_sameness_relation(f.relation) && f.subject == f.object && tokenize(f.subject) == asked.entity_name &&
           names_asked(fact);
  };
  // Only where a fact before it speaks of the sense by the other name alone.
  const auto join = std::find_if(scored.begin(), scored.end(), joins);
  if (std::all_of(scored.begin(), join, names_asked)) return;
  lead_with(scored, joins);
}

}  // namespace tolvaran

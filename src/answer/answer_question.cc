#include "src/answer/answer_question.h"

#include <algorithm>
#include <utility>

#include "base/text/ascii.h"
#include "base/text/unicode.h"
#include "src/answer/compose/related_questions.h"
#include "src/answer/compose/yes_no_verdict.h"
#include "src/answer/entities/broader_terms.h"
#include "src/answer/entities/entity_lookup.h"
#include "src/answer/entities/entity_matching.h"
#include "src/answer/entities/kinds_among_ends.h"
#include "src/answer/entities/split_compounds.h"
#include "src/answer/retrieval/topic_entities.h"
#include "src/answer/question/profile_question.h"
#include "src/answer/words/question_tokens.h"
#include "src/answer/question/relation_phrase.h"
#include "src/answer/retrieval/fact_retrieval.h"
#include "src/answer/retrieval/reaching_links.h"
#include "src/answer/facts/relation_families.h"
#include "src/answer/selection/amount_statements.h"
#include "src/answer/selection/cautioned_entities.h"
#include "src/answer/selection/remedy_lead.h"

namespace tolvaran {
namespace {

// The facts about what a subject reached through the modules' links come first; the links
// follow them.
constexpr std::size_t kFactsBeforeLinks = 3;

// What the stages read of a question, worked out once: entity matching reads many module
// blocks, and every stage would otherwise repeat it.
struct QuestionAnalysis {
  std::vector<std::string> tokens;
  std::vector<EntityMatch> matches;
  std::optional<RelationPhrase> relation;
};

QuestionAnalysis analyse_question(const KnowledgeBase& kb, std::string_view question) {
  QuestionAnalysis analysis;
  analysis.tokens = read_question_tokens(kb, question);
  analysis.matches = match_entities(kb, analysis.tokens);
  analysis.relation = find_relation_phrase(kb, analysis.tokens);
  return analysis;
}

QuestionProfile profile_analysed(const KnowledgeBase& kb, const QuestionAnalysis& analysis) {
  return profile_question(kb, analysis.tokens, analysis.matches, analysis.relation);
}

std::vector<EntityRef> retrieval_entities(const KnowledgeBase& kb, const QuestionAnalysis& analysis,
                                          const QuestionProfile& profile) {
  return select_retrieval_entities(kb, analysis.tokens, analysis.matches, analysis.relation, profile.frame);
}

// Whether the fact is a caution whose subject or object is an entity that a subject of the
// question names.
bool is_named_caution(const SupportingFact& fact, std::span<const QuestionSubject> subjects) {
  if (!is_caution_relation(fact.relation)) return false;
  const auto named = [&subjects](const std::string& end) {
    return std::any_of(subjects.begin(), subjects.end(), [&end](const QuestionSubject& subject) {
      return std::any_of(subject.entity_names.begin(), subject.entity_names.end(),
                         [&end](const std::string& name) { return equals_ignoring_ascii_case(name, end); });
    });
  };
  return named(fact.subject) || named(fact.object);
}

// Orders the retrieved facts as the answer shows them: where a remedy is sought, a remedy among
// the first facts leads; the links that reached what the question names follow the first facts.
void arrange_facts(const KnowledgeBase& kb, const QuestionProfile& profile, std::uint64_t fact_limit,
                   std::vector<SupportingFact>& facts) {
  if (profile.seeks_remedy && !profile.about_risks) lead_with_remedy(facts, kFactsBeforeLinks);
  show_reaching_links(kb, profile.reached_by, kFactsBeforeLinks, fact_limit, facts);
}

}  // namespace

Result<Answer> answer_question(const KnowledgeBase& kb, std::string_view question, std::uint64_t fact_limit,
                               std::uint64_t related_count) {
  const QuestionAnalysis analysis = analyse_question(kb, question);
  const QuestionProfile profile = profile_analysed(kb, analysis);
  const std::vector<EntityRef> refs = distinct_entities(analysis.matches);
  std::vector<std::string> names;
  names.reserve(refs.size());
  for (const EntityRef& ref : refs)
    names.push_back(ref.module_index < kb.modules.size() ? read_entity_name(*kb.modules[ref.module_index], ref.entity_id)
                                                         : std::string());
  const std::vector<std::size_t> topics = select_topic_entities(names);

  auto facts = retrieve_facts(kb, question, fact_limit, retrieval_entities(kb, analysis, profile), &profile);
  if (!facts) return std::unexpected(facts.error());

  arrange_facts(kb, profile, fact_limit, *facts);
  Answer answer;
  answer.supporting_facts = std::move(*facts);
  answer.matched = !refs.empty() && !answer.supporting_facts.empty();
  answer.subject = resolve_question_subject(kb, profile);
  const auto subject_phrases = select_subject_phrases(profile.phrases);
  std::uint64_t previous_end = 0;
  // "is a penguin a bird": whether an entity that the first subject names reaches the kind asked
  // about up its broader terms (a penguin is a seabird, an aquatic bird, a bird).
  bool reaches_kind_asked = false;
  std::vector<std::vector<EntityRef>> subject_entities;  // per subject, the entities its words name
  for (const QuestionPhrase& phrase : subject_phrases) {
    // "Does ginger interfere with any medicine?" asks about ginger: the cautions about particular
    // medicines answer it, and no statement need name "medicine" and ginger together. A particular
    // medicine or a state stays: whether a fact joins it to what is taken is the answer.
    if (phrase.medicines_in_general) continue;
    // Two names side by side are one thing that no module names as one: "peppermint tea".
    const bool joins_previous = !answer.subjects.empty() && phrase.position == previous_end;
    previous_end = phrase.position + phrase.words.size();
    QuestionSubject& subject = joins_previous ? answer.subjects.back()
                                              : answer.subjects.emplace_back(QuestionSubject{{}, {}});
    if (!joins_previous) subject_entities.emplace_back();
    subject_entities.back().insert(subject_entities.back().end(), phrase.entities.begin(), phrase.entities.end());
    const std::string words = join_tokens(phrase.words);
    subject.words += (subject.words.empty() ? "" : " ") + words;
    const bool first = answer.subjects.size() == 1;
    for (const EntityRef& ref : phrase.entities) {
      if (ref.module_index >= kb.modules.size()) continue;
      const ModuleFile& module = *kb.modules[ref.module_index];
      subject.entity_names.push_back(read_entity_name(module, ref.entity_id));
      if (first && profile.copular && !reaches_kind_asked)
        reaches_kind_asked = reaches_broader_term(module, ref.entity_id, profile.kind_hint);
    }
  }

  // A question about risks asks about the kinds of what it names as well: a caution about
  // warfarin answers "can I take turmeric with blood thinners".
  if (profile.about_risks) {
    for (std::size_t s = 0; s < answer.subjects.size(); ++s) {
      for (std::string& name : find_kinds_among_ends(kb, subject_entities[s], answer.supporting_facts))
        answer.subjects[s].entity_names.push_back(std::move(name));
    }
  }

  if (profile.about_risks) {
    const bool medicines_in_general =
        std::any_of(subject_phrases.begin(), subject_phrases.end(),
                    [](const QuestionPhrase& phrase) { return phrase.medicines_in_general; });
    lead_with_caution_on_subjects(answer.supporting_facts, answer.subjects, medicines_in_general);
  }
  for (const QuestionPhrase& phrase : subject_phrases) {
    if (phrase.entities.empty()) answer.reading.risks.unheld.push_back(join_tokens(phrase.words));
  }
  answer.reading.yes_no = profile.frame.yes_no;
  answer.reading.asks_amount = profile.intent == QuestionIntent::Amount;
  answer.reading.no_amount_held =
      answer.reading.asks_amount &&
      std::none_of(answer.supporting_facts.begin(), answer.supporting_facts.end(),
                   [](const SupportingFact& fact) { return states_amount(fact.statement); });
  // An answer that leads with a caution about what the question names answers a question about
  // risks, however it was worded.
  answer.reading.risks.about_risks =
      profile.about_risks ||
      (!answer.supporting_facts.empty() && is_named_caution(answer.supporting_facts.front(), answer.subjects));
  answer.reading.risks.withholds_products = profile.withholds_products || answer.reading.risks.about_risks;
  answer.reading.risks.cautioned = find_cautioned_entities(answer.supporting_facts, answer.subjects);
  mark_asked_cautions(answer.supporting_facts, answer.subjects);
  answer.reading.verdict = judge_yes_no(profile, answer.subjects, answer.supporting_facts, reaches_kind_asked);
  // Over a caution about what the question names, "none of them says otherwise" would read as an
  // all-clear: the verdict counts the cautions.
  const bool names_caution =
      std::any_of(answer.supporting_facts.begin(), answer.supporting_facts.end(),
                  [&answer](const SupportingFact& fact) { return is_named_caution(fact, answer.subjects); });
  if ((answer.reading.risks.about_risks || names_caution) && answer.reading.verdict.kind == VerdictKind::kEvidence)
    answer.reading.verdict.kind = VerdictKind::kCautions;

  std::string centre;
  if (answer.subject) {
    centre = *answer.subject;
  } else if (!topics.empty() && !names[topics.front()].empty()) {
    centre = names[topics.front()];
  } else {
    centre = std::string(trim_white_space(question));
  }
  answer.concept_map = build_concept_map(kb, std::move(centre), answer.supporting_facts);
  answer.related_questions = compose_related_questions(answer.concept_map, related_count, question);
  if (answer.matched) answer.summary = compose_summary(kb, profile, answer.supporting_facts);
  return answer;
}

Result<std::vector<SupportingFact>> retrieve_question_facts(const KnowledgeBase& kb, std::string_view question,
                                                            std::uint64_t fact_limit) {
  const QuestionAnalysis analysis = analyse_question(kb, question);
  const QuestionProfile profile = profile_analysed(kb, analysis);
  const std::vector<EntityRef> refs = retrieval_entities(kb, analysis, profile);
  // Only the keyword road reads the profile.
  if (!kb.search_indexes) return retrieve_facts(kb, question, fact_limit, refs);
  auto facts = retrieve_facts(kb, question, fact_limit, refs, &profile);
  if (facts) arrange_facts(kb, profile, fact_limit, *facts);
  return facts;
}

std::optional<std::string> resolve_question_subject(const KnowledgeBase& kb, std::string_view question) {
  return resolve_question_subject(kb, profile_question(kb, question));
}

std::optional<std::string> resolve_question_subject(const KnowledgeBase& kb, const QuestionProfile& profile) {
  const auto subjects = select_subject_phrases(profile.phrases);
  if (subjects.empty()) return std::nullopt;
  const QuestionPhrase& first = subjects.front().get();
  for (const EntityRef& ref : first.entities) {
    const ModuleFile* module = kb.module_at(ref.module_index);
    std::string name = module != nullptr ? read_entity_name(*module, ref.entity_id) : std::string();
    if (!name.empty()) return name;
  }
  return join_tokens(first.words);
}

}  // namespace tolvaran

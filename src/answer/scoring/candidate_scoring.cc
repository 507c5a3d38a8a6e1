#include "src/answer/scoring/candidate_scoring.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include "src/answer/entities/broader_terms.h"
#include "src/answer/entities/entity_lookup.h"
#include "src/answer/question/phrase_weights.h"
#include "src/answer/question/profile_question.h"
#include "src/answer/words/question_tokens.h"
#include "src/answer/question/question_word_lists.h"
#include "src/answer/facts/supporting_facts.h"
#include "src/answer/scoring/candidate_word_tests.h"
#include "src/answer/scoring/mirrored_relations.h"
#include "src/answer/facts/relation_families.h"
#include "src/answer/scoring/intent_relations.h"
#include "src/modules/row_lookups.h"
#include "src/modules/tokenizer.h"
#include "src/answer/words/amount_words.h"

namespace tolvaran {
namespace {

// Passive relation names besides those ending in "_BY".
constexpr std::string_view kPassiveSuffix = "_BY";
constexpr std::array<std::string_view, 2> kPassiveNames = {"CONTAINED_IN", "DERIVED_FROM"};

// Statement openings that refer to something outside the statement: one of these words first,
// or "the" followed by one of the second list.
constexpr std::array<std::string_view, 7> kDanglingFirstWords = {"it",    "this",    "such",    "they",
                                                                 "these", "certain", "specific"};
constexpr std::string_view kDanglingArticle = "the";
constexpr std::array<std::string_view, 9> kDanglingAfterArticle = {
    "said", "above", "given", "listed", "specified", "following", "mentioned", "described", "aforementioned"};

// A harm relation that begins so (it is a benefit relation too) earns a Risk question nothing
// from its relation alone.
constexpr std::string_view kIncreasePrefix = "INCREASE";

// Coverage.
constexpr float kPartialWordCoverage = 0.3f;   // per matched word of a partly matched phrase
constexpr float kScatteredCoverage = 0.6f;     // every word present, but not as a run
constexpr float kNonLiteralFactor = 0.9f;      // a word matched only through an alternative
constexpr std::size_t kAspectSetSize = 25;     // sets this large are aspect lists, not variants
constexpr float kEntityPhraseBonus = 0.15f;    // a subject phrase inside the subject or object
constexpr float kExactEntityBonus = 0.25f;     // ... that is the whole entity name
constexpr float kBothSidesPenalty = 0.35f;     // the one subject phrase on both sides
constexpr float kOwnSenseBonus = 0.25f;        // another word for the very entity a subject names
constexpr float kOtherWordFormPenalty = 0.6f;  // a word form of the sense's other words, not the asked one
constexpr float kOtherSubjectShare = 0.5f;     // a copular question's other subject without the first
constexpr float kAskedSenseBonus = 0.5f;       // the sense whose broader terms reach the kind asked
constexpr float kOtherSensePenalty = 0.75f;    // a sense that is another thing than the kind asked

// Relation direction.
constexpr float kDirectionDisagrees = 0.19999999f;  // 1.0f - 0.8f, the float just below 0.2
constexpr float kDirectionAgrees = 0.8f;
constexpr float kDirectionUnknown = 0.5f;
constexpr float kSideBonus = 0.3f;

// Intent fit.
constexpr float kIntentFits = 0.45f;
constexpr float kIntentHalfFits = 0.225f;
constexpr float kIntentOpposes = 0.5f;
constexpr float kAmountFits = 0.9f;
// A question that asks nothing of risks ("recipes with garlic") is not led by a caution that only
// ties with the thing's other facts: a caution first withholds the products it may well want.
constexpr float kCautionUnasked = 0.05f;

constexpr float kEchoPenalty = 0.7f;
constexpr float kDanglingPenalty = 0.5f;

// Support and search score.
constexpr float kEvidenceWeight = 0.15f;
constexpr float kEvidenceCap = 0.45f;
constexpr float kConfidenceWeight = 0.2f;
constexpr float kSearchWeight = 0.3f;

enum class Side : std::uint8_t { Unset, Subject, Object };

// Whether a fact's subject and object are the sense the question asks about, for the phrase at
// `phrase`; none where no sense is judged (AskedSenses).
struct SenseJudgment {
  std::size_t phrase = 0;
  std::optional<bool> subject;
  std::optional<bool> object;
  bool excludes_others = false;  // AskedSenses::excludes_others
};

struct FactTokens {
  std::span<const std::string> statement;
  std::span<const std::string> subject;
  std::span<const std::string> object;
  std::size_t subject_words = 0;  // tokens of the subject's name before its qualifier
  std::size_t object_words = 0;
  std::span<const SenseJudgment> senses;  // at most one a phrase
};

// The same three lists as the phrase positions that each token matches.
struct FactSlots {
  std::span<const TokenSlots> statement;
  std::span<const TokenSlots> subject;
  std::span<const TokenSlots> object;
};

struct RelationMatch {
  bool hint_match = false;
  bool hint_inverse = false;
  bool symmetric = false;  // either side may be the one asked about
};

struct Coverage {
  float cov = 0.0f;
  Side side = Side::Unset;
  int agree = 0;
  int disagree = 0;
  bool subject_asked = false;
  bool names_first_subject = false;  // set when the question has two subject phrases or more
  std::uint8_t named_content = 0;    // subject phrases and content words covered whole
  bool names_circumstance = false;   // a circumstance subject phrase is covered whole
  // A phrase that names the kind of the answer (QuestionPhrase::answer_kind) and that the fact
  // does not name by its words.
  std::optional<std::size_t> unnamed_kind;
  // The side whose entity another subject phrase names whole, as asked.
  Side subject_named_at = Side::Unset;
};

template <std::size_t N>
bool is_listed(std::string_view word, const std::array<std::string_view, N>& list) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

template <std::size_t N>
bool has_listed_token(std::span<const std::string> tokens, const std::array<std::string_view, N>& list) {
  return std::any_of(tokens.begin(), tokens.end(), [&list](const std::string& t) { return is_listed(t, list); });
}

// A benefit that is no harm: what treats, eases or prevents something.
bool is_remedy_relation(std::string_view name) { return is_benefit_relation(name) && !is_harm_relation(name); }

bool is_passive_relation(std::string_view name) {
  return name.ends_with(kPassiveSuffix) || is_listed(name, kPassiveNames);
}

// A copular question ("is rome the capital of italy") asks what its subject is: a fact that
// names any broader term of it, its kind or the class it is an instance of, answers it.
RelationMatch match_relation(std::string_view relation, const QuestionProfile& profile,
                             const OtherWordRelations& other_words) {
  RelationMatch match;
  const std::optional<std::string>& hint = profile.relation_hint;
  if (!hint) return match;
  const bool broader_term_asked =
      profile.copular && is_broader_term_relation(*hint) && is_broader_term_relation(relation);
  if (relation == *hint || broader_term_asked || stands_in_for_hint(other_words, relation, hint)) {
    match.hint_match = true;
    match.symmetric = other_words.other_word && relation == *other_words.other_word;
    return match;
  }
  match.hint_inverse =
      is_passive_form(*hint, relation) || is_passive_form(relation, *hint) || is_inverse_pair(*hint, relation);
  match.hint_match = match.hint_inverse;
  return match;
}

// The question asks what a thing holds ("kinds of tea") and the fact's relation is the one asked.
bool asks_what_it_holds(const QuestionProfile& profile, const RelationMatch& match) {
  return profile.relation_holder_follows && match.hint_match;
}

// Every word position of phrase p is matched by some token of the list.
bool phrase_in(const PhraseTermIndex& index, std::size_t p, std::size_t n, std::span<const TokenSlots> tokens) {
  for (std::size_t i = 0; i < n; ++i) {
    if (!slot_matched(tokens, index.slot(p, i))) return false;
  }
  return true;
}

// Some n consecutive statement tokens match phrase p's n words in order.
bool occurs_as_run(const PhraseTermIndex& index, std::size_t p, std::size_t n, std::span<const TokenSlots> statement) {
  if (statement.size() < n) return false;
  for (std::size_t start = 0; start + n <= statement.size(); ++start) {
    std::size_t i = 0;
    while (i < n && statement[start + i] && statement[start + i]->matches_slot(index.slot(p, i))) ++i;
    if (i == n) return true;
  }
  return false;
}

bool has_aspect_sized_set(const QuestionPhrase& phrase) {
  return std::any_of(phrase.alternatives.begin(), phrase.alternatives.end(),
                     [](const WordSet& set) { return set.size() >= kAspectSetSize; });
}

std::size_t count_content_tokens(std::span<const std::string> tokens) {
  return static_cast<std::size_t>(
      std::count_if(tokens.begin(), tokens.end(), [](const std::string& t) { return !is_stopword(t); }));
}

// Coverage of phrase p, before its weight.
float phrase_coverage(const QuestionPhrase& phrase, const PhraseTermIndex& index, std::size_t p, const FactSlots& slots,
                      bool in_subject, bool in_object) {
  const std::size_t n = phrase.words.size();
  std::size_t matched = 0;
  bool all_literal = true;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t slot = index.slot(p, i);
    if (slot_matched(slots.statement, slot) || slot_matched(slots.subject, slot) || slot_matched(slots.object, slot)) {
      ++matched;
    }
    if (!slot_literal(slots.statement, slot) && !slot_literal(slots.subject, slot) &&
        !slot_literal(slots.object, slot)) {
      all_literal = false;
    }
  }
  if (matched < n) {
    if (n == 1) return 0.0f;
    return (static_cast<float>(matched) * kPartialWordCoverage) / static_cast<float>(n);
  }
  float c = 1.0f;
  if (n != 1 && !in_subject && !in_object && !occurs_as_run(index, p, n, slots.statement)) c = kScatteredCoverage;
  if (!all_literal && !has_aspect_sized_set(phrase)) c = c * kNonLiteralFactor;
  return c;
}

// Where one phrase stands in a fact.
struct PhraseFit {
  float coverage = 0.0f;  // before the phrase's weight
  bool in_subject = false;
  bool in_object = false;
  bool exact = false;  // the whole name of an entity it is in
  // The whole name of an entity it is in, but for words the question also holds: "oak (tree)"
  // in "what kind of tree is an oak".
  bool names_entity = false;
  // The entity is the sense that the question's kind picks among the phrase's senses.
  bool asked_sense = false;
  // The phrase stands in the fact only as a sense that is another thing than the one asked.
  bool other_sense = false;
};

// Whether the entity name is what a phrase of n words asks about, the question read whole:
// every content word of it is a word of the question ("oak (tree)" in "what kind of tree is an
// oak"), or it is the phrase with a qualifier that shares a word with the question ("maple
// (angiospermous tree)" there). A qualifier tells senses apart even when it is a stopword
// ("bear (have)"), and a phrase found only in a qualifier ("carry (bear)") names another thing.
bool names_as_asked(std::span<const std::string> tokens, std::span<const TokenSlots> slots, std::size_t unqualified,
                    std::size_t n) {
  bool all_asked = true;
  bool name_asked = true;  // every content word before the qualifier
  bool qualifier_asked = false;
  for (std::size_t i = 0; i < tokens.size() && i < slots.size(); ++i) {
    const bool in_name = i < unqualified;
    if (in_name && is_stopword(tokens[i])) continue;
    const bool asked = slots[i] != nullptr;
    all_asked = all_asked && asked;
    if (in_name) {
      name_asked = name_asked && asked;
    } else {
      qualifier_asked = qualifier_asked || asked;
    }
  }
  if (all_asked) return true;
  const std::size_t name_words = std::min(unqualified, tokens.size());
  return qualifier_asked && name_asked && count_content_tokens(tokens.first(name_words)) <= n;
}

// Whether the name is the phrase's whole name: no more content words than the phrase, and no
// qualifier, not even one of stopwords.
bool is_whole_name(std::span<const std::string> tokens, std::size_t unqualified, std::size_t n) {
  return unqualified >= tokens.size() && count_content_tokens(tokens) <= n;
}

PhraseFit fit_phrase(const QuestionPhrase& phrase, const PhraseTermIndex& index, std::size_t p,
                     const FactTokens& tokens, const FactSlots& slots) {
  const std::size_t n = phrase.words.size();
  PhraseFit fit;
  fit.in_subject = phrase_in(index, p, n, slots.subject);
  fit.in_object = phrase_in(index, p, n, slots.object);
  fit.coverage = phrase_coverage(phrase, index, p, slots, fit.in_subject, fit.in_object);
  if (fit.in_subject) fit.exact = is_whole_name(tokens.subject, tokens.subject_words, n);
  if (!fit.exact && fit.in_object) fit.exact = is_whole_name(tokens.object, tokens.object_words, n);
  fit.names_entity = fit.exact ||
                     (fit.in_subject && names_as_asked(tokens.subject, slots.subject, tokens.subject_words, n)) ||
                     (fit.in_object && names_as_asked(tokens.object, slots.object, tokens.object_words, n));
  const auto judged = std::find_if(tokens.senses.begin(), tokens.senses.end(),
                                    [p](const SenseJudgment& sense) { return sense.phrase == p; });
  if (judged != tokens.senses.end() && (judged->subject || judged->object)) {
    fit.asked_sense = (fit.in_subject && judged->subject.value_or(false)) ||
                      (fit.in_object && judged->object.value_or(false));
    fit.names_entity = fit.asked_sense;
    fit.other_sense = judged->excludes_others && !fit.asked_sense &&
                      ((fit.in_subject && judged->subject == false) || (fit.in_object && judged->object == false));
  }
  return fit;
}

// Asked for the kinds or parts of a thing ("kinds of tea"), a phrase that is one side's whole
// name and only a word of the other's ("A kind of tea is herb tea") is on the side it names.
void keep_to_the_side_named(PhraseFit& fit, const FactTokens& tokens, std::size_t n) {
  if (!fit.in_subject || !fit.in_object) return;
  const bool whole_subject = is_whole_name(tokens.subject, tokens.subject_words, n);
  const bool whole_object = is_whole_name(tokens.object, tokens.object_words, n);
  if (whole_subject != whole_object) (whole_subject ? fit.in_object : fit.in_subject) = false;
}

// Whether the fact names the question's first subject phrase as one of its entities: not
// "cotton rose" or "bat (hit)" for "rose" or "bat".
bool names_first_subject(const QuestionProfile& profile, const PhraseTermIndex& index, const FactTokens& tokens,
                         const FactSlots& slots, std::uint64_t first_subject_position) {
  for (std::size_t p = 0; p < profile.phrases.size(); ++p) {
    const QuestionPhrase& phrase = profile.phrases[p];
    if (!phrase.is_subject || phrase.position != first_subject_position) continue;
    const PhraseFit fit = fit_phrase(phrase, index, p, tokens, slots);
    return fit.coverage >= 1.0f && fit.names_entity;
  }
  return false;
}

Coverage cover_phrases(const QuestionProfile& profile, const PhraseTermIndex& index, const FactTokens& tokens,
                       const FactSlots& slots, const RelationMatch& match) {
  const std::size_t subject_phrases = count_subject_phrases(profile.phrases);
  const bool hint_is_passive = profile.relation_hint && is_passive_relation(*profile.relation_hint);
  const bool first_subject_leads = profile.intent == QuestionIntent::Definition || profile.copular;
  const std::uint64_t first_subject_position = first_subject_phrase_position(profile);
  // A copular question ("is a rose a flower") asks about its first subject: a fact that does
  // not name it gains little from the other subjects.
  Coverage out;
  if (subject_phrases >= 2)
    out.names_first_subject = names_first_subject(profile, index, tokens, slots, first_subject_position);
  const bool other_subjects_count = !profile.copular || out.names_first_subject;
  const bool holdings_asked = asks_what_it_holds(profile, match);

  for (std::size_t p = 0; p < profile.phrases.size(); ++p) {
    const QuestionPhrase& phrase = profile.phrases[p];
    const bool first_subject = phrase.is_subject && phrase.position == first_subject_position;
    PhraseFit fit = fit_phrase(phrase, index, p, tokens, slots);
    if (holdings_asked) keep_to_the_side_named(fit, tokens, phrase.words.size());
    if (phrase.is_subject && !first_subject && !other_subjects_count) {
      // Without the first subject, a fact can only say what the other one is, and only as the
      // question names it: "A bear is a kind of carnivore", not "To bear is a way to have".
      if (fit.coverage >= 1.0f && fit.names_entity) out.cov = out.cov + kOtherSubjectShare * phrase.weight;
      continue;
    }
    const bool in_subject = fit.in_subject;
    const bool in_object = fit.in_object;
    const float c = fit.coverage;

    out.cov = out.cov + c * phrase.weight;
    if (phrase.weight >= kContentWordWeight && c >= kNonLiteralFactor && out.named_content < UINT8_MAX)
      ++out.named_content;
    if (phrase.circumstance && c >= kNonLiteralFactor) out.names_circumstance = true;
    if (phrase.answer_kind && !(c >= kNonLiteralFactor)) out.unnamed_kind = p;
    if (!phrase.is_subject || !(c >= 1.0f)) continue;

    if (in_subject && fit.names_entity) out.subject_asked = true;
    if (!phrase.answer_kind && fit.names_entity && in_subject != in_object)
      out.subject_named_at = in_subject ? Side::Subject : Side::Object;
    if (in_subject || in_object) out.cov = out.cov + kEntityPhraseBonus;
    if (fit.exact) out.cov = out.cov + kExactEntityBonus;
    if (fit.asked_sense) out.cov = out.cov + kAskedSenseBonus;
    if (fit.other_sense) out.cov = out.cov - kOtherSensePenalty;
    if (subject_phrases == 1) {
      if (in_subject && in_object) {
        out.cov = out.cov - kBothSidesPenalty;
      } else if (in_subject) {
        out.side = Side::Subject;
      } else if (in_object) {
        out.side = Side::Object;
      }
    }
    if (profile.relation_hint && match.hint_match && in_subject != in_object) {
      // Should this phrase be the fact's subject? Before the relation words in an active
      // question, after them in a passive one or one that asks what the phrase holds ("kinds
      // of tea"), the other way round for an inverse relation.
      // A definition or copular question ("what is a whale", "is a whale a mammal") asks about
      // its first subject phrase whatever the word order: it should be the subject, as the
      // whole of the entity (a "killer whale" or "whale (hunt)" is something else), and the
      // other phrases of a copular question count for no side.
      if (match.symmetric) {
        ++out.agree;
        continue;
      }
      bool expected = phrase.position < profile.relation_start;
      if (hint_is_passive || profile.relation_holder_follows) expected = phrase.position >= profile.relation_start;
      if (first_subject_leads) {
        if (!first_subject) continue;
        if (!fit.names_entity) {
          ++out.disagree;
          continue;
        }
        expected = true;
      }
      if (match.hint_inverse) expected = !expected;
      if (in_subject == expected) {
        ++out.agree;
      } else {
        ++out.disagree;
      }
    }
  }
  return out;
}

float relation_direction(const QuestionProfile& profile, std::string_view relation, const RelationMatch& match,
                         const Coverage& coverage) {
  if (match.hint_match) {
    if (coverage.disagree > 0) return kDirectionDisagrees;
    return coverage.agree > 0 ? kDirectionAgrees : kDirectionUnknown;
  }
  if (coverage.side == Side::Unset) return 0.0f;
  // Whether the question's subject is the party that acts in the fact.
  const bool active = is_passive_relation(relation) ? coverage.side == Side::Object : coverage.side == Side::Subject;
  switch (profile.intent) {
    case QuestionIntent::General:
    case QuestionIntent::Definition:
      return coverage.side == Side::Subject ? kSideBonus : -kSideBonus;
    case QuestionIntent::Effect:
    case QuestionIntent::Risk:
      if (!is_benefit_relation(relation) && !is_harm_relation(relation)) return 0.0f;
      return active != profile.seeks_remedy ? kSideBonus : -kSideBonus;
    case QuestionIntent::Source:
      // The subject is what is found ("which foods contain iron"), or, asked what it holds
      // ("what's in spinach"), the holder.
      if (!is_composition_relation(relation)) return 0.0f;
      return active != profile.asks_contents ? -kSideBonus : kSideBonus;
    case QuestionIntent::Cause:
    case QuestionIntent::Amount:
      return 0.0f;
  }
  return 0.0f;
}

// For Effect, Cause, Source and Definition the first row of the intent's rules is exactly
// relation_fits_intent. A fact that gives another word for the word a question asks the meaning
// of (`other_word`) says less of what it means than its other facts do.
float intent_fit(const QuestionProfile& profile, std::string_view relation, std::span<const std::string> statement,
                 bool other_word) {
  const bool fits = !relation.empty() && relation_fits_intent(profile, relation);
  switch (profile.intent) {
    case QuestionIntent::General:
      if (other_word) return -kIntentOpposes;
      return is_caution_relation(relation) && !profile.about_risks && !profile.withholds_products ? -kCautionUnasked
                                                                                                 : 0.0f;
    case QuestionIntent::Effect: {
      if (fits) return kIntentFits;
      if (profile.seeks_remedy && count_subject_phrases(profile.phrases) == 1) return 0.0f;
      return is_taxonomy_relation(relation) || is_composition_relation(relation) ? -kIntentOpposes : 0.0f;
    }
    case QuestionIntent::Cause:
      if (fits) return kIntentFits;
      return is_taxonomy_relation(relation) || is_composition_relation(relation) ? -kIntentOpposes : 0.0f;
    case QuestionIntent::Source:
      if (fits) return kIntentFits;
      return is_taxonomy_relation(relation) ? -kIntentOpposes : 0.0f;
    case QuestionIntent::Risk:
      // What a remedy eases is named with a risk word ("Ginger can ease nausea"): no caution.
      if (has_listed_token(statement, kRiskAspectWords) && !is_remedy_relation(relation)) return kIntentFits;
      if (is_harm_relation(relation) && !relation.starts_with(kIncreasePrefix)) return kIntentHalfFits;
      // A trouble told in a risky frame ("stressed out with the new baby") still asks what helps
      // it: the kinds, parts and fields of things say less than what helps or harms.
      return profile.seeks_remedy && !is_remedy_relation(relation) && !is_harm_relation(relation) ? -kIntentOpposes
                                                                                                    : 0.0f;
    case QuestionIntent::Definition:
      if (other_word) return -kIntentOpposes;
      if (fits) return kIntentFits;
      return is_composition_relation(relation) ? -kIntentOpposes : 0.0f;
    case QuestionIntent::Amount: {
      const bool number = std::any_of(statement.begin(), statement.end(),
                                      [](const std::string& t) { return holds_ascii_digit(t); });
      const bool dosage = has_listed_token(statement, kAmountUnitWords);
      if (number && dosage) return kAmountFits;
      return number != dosage ? kIntentHalfFits : 0.0f;
    }
  }
  return 0.0f;
}

// Whether every word of `small` is in `large`; both sorted without repeats.
bool is_subset(std::span<const std::string> small, std::span<const std::string> large) {
  return std::includes(large.begin(), large.end(), small.begin(), small.end());
}

// `subject` and `object` are the sorted stems of the two names without stopwords. Asked what a
// thing holds, a kind or part named by the thing's name and more words ("A kind of tea is herb
// tea") is an answer, not an echo.
float echo_penalty(std::span<const std::string> subject, std::span<const std::string> object, bool holdings_asked) {
  if (subject.empty() || object.empty()) return 0.0f;
  if (holdings_asked && !std::ranges::equal(subject, object)) return 0.0f;
  return is_subset(subject, object) || is_subset(object, subject) ? kEchoPenalty : 0.0f;
}

float dangling_penalty(std::span<const std::string> statement) {
  if (statement.size() < 2) return 0.0f;
  if (is_listed(statement[0], kDanglingFirstWords)) return kDanglingPenalty;
  return statement[0] == kDanglingArticle && is_listed(statement[1], kDanglingAfterArticle) ? kDanglingPenalty : 0.0f;
}

float support(std::uint32_t evidence, float confidence) {
  const float evidence_part = std::fmin(std::log(static_cast<float>(std::max<std::uint32_t>(evidence, 1))) * kEvidenceWeight,
                                        kEvidenceCap);
  return evidence_part + std::fmin(std::fmax(confidence, 0.0f), 1.0f) * kConfidenceWeight;
}

float search_share(float hit_score, float max_hit_score) {
  return std::fmin(std::fmax(hit_score / max_hit_score, 0.0f), 1.0f) * kSearchWeight;
}

// Whether the name's words are those of one of the question's subject phrases.
bool names_a_subject(const QuestionProfile& profile, const NameWords& name) {
  return std::any_of(profile.phrases.begin(), profile.phrases.end(), [&name](const QuestionPhrase& phrase) {
    return phrase.is_subject && phrase.words == name.tokens;
  });
}

}  // namespace

std::optional<std::pair<NameWords, NameWords>> CandidateScores::other_word_sides(const FactRow& row,
                                                                                  const SupportingFact& fact) const {
  if (row.subject_id != row.object_id || !other_words_.other_word || fact.relation != *other_words_.other_word)
    return std::nullopt;
  auto two = split_other_word_statement(fact.statement);
  if (!two) return std::nullopt;
  return std::pair{names_.words_of(std::move(two->word)), names_.words_of(std::move(two->other_word))};
}

const NameWords& CandidateScores::words_as_asked(const NameWords& entity, std::uint64_t position,
                                                 std::uint32_t entity_id) {
  if (!word_senses_.files_word_under(position, entity_id, entity.name)) return entity;
  if (!asked_word_) asked_word_ = names_.words_of(std::string(word_senses_.word()));
  return *asked_word_;
}

bool CandidateScores::reaches_kind(const ModuleFile& module, std::uint64_t position, std::uint32_t entity_id,
                                   std::span<const std::string> kind) {
  const auto [entry, added] = kinds_reached_.try_emplace(ModuleRow{position, entity_id}, false);
  if (added) entry->second = reaches_broader_term(module, entity_id, kind);
  return entry->second;
}

void CandidateScores::judge_asked_senses() {
  const bool kind_asked = profile_.copular && !profile_.kind_hint.empty();
  const bool noun_asked = std::any_of(profile_.phrases.begin(), profile_.phrases.end(), [](const QuestionPhrase& p) {
    return p.is_subject && (p.noun || p.kind != PhraseKind::Unknown);
  });
  if (!kind_asked && !noun_asked) return;
  std::vector<ModuleRow> facts = unindexed_;
  for (const SearchHit& hit : hits_) {
    if (const auto found = kb_.index_positions.find(hit.module); found != kb_.index_positions.end())
      facts.push_back({found->second, hit.fact_id});
  }
  for (std::size_t p = 0; p < profile_.phrases.size(); ++p) {
    AskedSenses senses = judge_phrase_senses(kb_, profile_, profile_.phrases[p], facts);
    if (senses.judges()) asked_senses_.emplace_back(p, std::move(senses));
  }
}

std::vector<std::string> collect_intent_relations(const KnowledgeBase& kb, const QuestionProfile& profile) {
  std::vector<std::string> names;
  for (const ModuleHandle& module : kb.modules) {
    if (!module) continue;
    for (const std::string& name : module->relation_names) {
      if (!name.empty() && relation_fits_intent(profile, name)) names.push_back(name);
    }
  }
  return names;
}

std::optional<ScoredFact> CandidateScores::next() {
  while (next_hit_ < hits_.size() + unindexed_.size()) {
    const std::size_t at = next_hit_++;
    std::uint64_t position = 0;
    std::uint32_t fact_id = 0;
    float hit_score = 0.0f;
    if (at < hits_.size()) {
      const auto found = kb_.index_positions.find(hits_[at].module);
      if (found == kb_.index_positions.end()) continue;
      position = found->second;
      fact_id = hits_[at].fact_id;
      hit_score = hits_[at].score;
    } else {
      position = unindexed_[at - hits_.size()].module;
      fact_id = unindexed_[at - hits_.size()].id;
    }
    const ModuleFile* const module = kb_.module_at(position);
    if (!module) continue;
    const std::optional<FactRow> row = read_fact_row(*module, fact_id);
    if (!row) continue;
    SupportingFact fact = build_fact_from_row(kb_, *module, position, fact_id, *row, 0.0f);
    // The search leaves these out already; the facts of modules without an index come here too.
    if (fact.relation == left_out_) continue;
    const NameWords& subject_entity = names_.look_up(*module, position, row->subject_id);
    const NameWords& object_entity = names_.look_up(*module, position, row->object_id);
    fact.subject = subject_entity.name;
    fact.object = object_entity.name;
    const auto words = other_word_sides(*row, fact);
    // Asked for another word, only a fact that holds an asked word as one of its two words
    // answers ("small", not "small change"); those of the sense the word names come first.
    if (words && !names_a_subject(profile_, words->first) && !names_a_subject(profile_, words->second)) continue;
    const bool own_sense = words && names_a_subject(profile_, subject_entity);
    const NameWords& subject = words ? words->first : words_as_asked(subject_entity, position, row->subject_id);
    const NameWords& object = words ? words->second : words_as_asked(object_entity, position, row->object_id);

    const RelationMatch match = match_relation(fact.relation, profile_, other_words_);
    std::vector<std::string> statement = tokenize(fact.statement);
    // A fact whose relation answers in place of the asked one ("similar to" for "another word
    // for") covers the words that ask for it as the asked relation's own statements do: those
    // words tell the relation asked for, not a sense of the word.
    if (stands_in_for_hint(other_words_, fact.relation, profile_.relation_hint)) {
      for (std::string& word : tokenize(kOtherWordRelationWords)) statement.push_back(std::move(word));
    }
    const std::vector<TokenSlots> statement_slots = index_.look_up(statement);
    std::vector<SenseJudgment> senses;
    for (const auto& [phrase, asked] : asked_senses_) {
      const SenseJudgment& judged = senses.emplace_back(SenseJudgment{
          phrase, asked.judge({position, row->subject_id}), asked.judge({position, row->object_id}),
          asked.excludes_others()});
      if (phrase >= kSensePhraseBits) continue;
      const std::uint32_t bit = std::uint32_t{1} << phrase;
      if (judged.subject.value_or(false)) fact.subject_sense_of |= bit;
      if (judged.object.value_or(false)) fact.object_sense_of |= bit;
    }
    const FactTokens tokens{statement, subject.tokens, object.tokens, subject.unqualified_words,
                            object.unqualified_words, senses};
    const FactSlots slots{statement_slots, subject.slots, object.slots};
    const Coverage coverage = cover_phrases(profile_, index_, tokens, slots, match);

    ScoredFact scored;
    scored.module_position = position;
    scored.fact_id = fact_id;
    // A sense's word forms that leave out the asked word speak of its other words ("The
    // adjective fugacious is related in form to the noun fugaciousness" for "ephemeral"): the
    // asked word's own definition, kinds, other words and opposites come first.
    const bool others_word_form =
        is_word_form_relation(fact.relation) &&
        std::none_of(profile_.phrases.begin(), profile_.phrases.end(),
                     [&statement](const QuestionPhrase& p) { return p.is_subject && phrase_in_tokens(p, statement); });
    scored.cov = coverage.cov + (own_sense ? kOwnSenseBonus : 0.0f) - (others_word_form ? kOtherWordFormPenalty : 0.0f);
    scored.rel = relation_direction(profile_, fact.relation, match, coverage);
    scored.intent_fit = intent_fit(profile_, fact.relation, tokens.statement, words && other_words_for_meaning_);
    scored.echo = echo_penalty(subject.stems, object.stems, asks_what_it_holds(profile_, match));
    scored.dang = dangling_penalty(tokens.statement);
    scored.sup = support(fact.evidence, fact.confidence);
    scored.txt = search_share(hit_score, max_hit_score_);
    scored.subject_asked = coverage.subject_asked;
    scored.names_first_subject = coverage.names_first_subject;
    scored.named_content = coverage.named_content;
    // "Australia has Canberra as a part" names the country that "canberra is the capital of which
    // country" asks for: an entity of the kind asked, beside another thing the question names.
    if (coverage.unnamed_kind && coverage.subject_named_at != Side::Unset && scored.named_content < UINT8_MAX) {
      const std::uint32_t other = coverage.subject_named_at == Side::Subject ? row->object_id : row->subject_id;
      if (reaches_kind(*module, position, other, profile_.phrases[*coverage.unnamed_kind].words)) ++scored.named_content;
    }
    scored.names_circumstance = coverage.names_circumstance;
    if (word_senses_.judges()) {
      scored.spoken_sense = word_senses_.judge({position, row->subject_id, row->object_id, subject_entity.name,
                                                object_entity.name, words.has_value(), others_word_form,
                                                fact.evidence});
    }
    scored.fact = std::move(fact);
    scored.fact.score = sum_components(scored);
    return scored;
  }
  return std::nullopt;
}

}  // namespace tolvaran

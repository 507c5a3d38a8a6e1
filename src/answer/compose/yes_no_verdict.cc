#include "src/answer/compose/yes_no_verdict.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "src/answer/scoring/name_words.h"
#include "src/answer/facts/relation_families.h"
#include "src/answer/selection/subject_mentions.h"
#include "src/modules/tokenizer.h"

namespace tolvaran {
namespace {

// Whether the words are those of the name, one for one, a qualifier in parentheses aside.
bool words_are_name(std::string_view name, std::span<const std::string> words) {
  const std::vector<std::string> name_words = tokenize(without_qualifier(name));
  return std::equal(name_words.begin(), name_words.end(), words.begin(), words.end(), is_same_word);
}

// Whether the end of a fact is the subject: named by its words or one of the entities they
// stand for.
bool end_is_subject(std::string_view end, const QuestionSubject& subject, std::span<const std::string> words) {
  return words_are_name(end, words) || subject_names_entity(subject, end);
}

// Whether the name's last words are the given ones ("leg cramps" ends in "cramp").
bool ends_in(std::string_view name, std::span<const std::string> words) {
  const std::vector<std::string> name_words = tokenize(without_qualifier(name));
  return !words.empty() && name_words.size() >= words.size() &&
         std::equal(name_words.end() - static_cast<std::ptrdiff_t>(words.size()), name_words.end(), words.begin(),
                    words.end(), is_same_word);
}

// Whether a longer name that holds the subject's words names something else: one that does not
// end in them ("vegetable stew" for "vegetable"), or one that a fact files under a broader term
// that does not end in them ("a cotton rose is a kind of flower"). Any other is a kind of the
// subject ("leg cramps" for "cramp").
bool names_other_thing(std::string_view name, std::span<const std::string> words,
                       std::span<const SupportingFact> facts) {
  if (!mentions_all_words(without_qualifier(name), words)) return false;
  if (!ends_in(name, words)) return true;
  return std::any_of(facts.begin(), facts.end(), [&](const SupportingFact& fact) {
    return is_broader_term_relation(fact.relation) && fact.subject == name && !ends_in(fact.object, words);
  });
}

// Whether a fact speaks of the subject: at one of its ends, or in its statement while neither
// end is a longer name for something else ("cotton rose" for "rose").
bool fact_speaks_of(const SupportingFact& fact, const QuestionSubject& subject, std::span<const std::string> words,
                    std::span<const SupportingFact> facts) {
  if (end_is_subject(fact.subject, subject, words) || end_is_subject(fact.object, subject, words)) return true;
  if (!mentions_all_words(fact.statement, words)) return false;
  return !names_other_thing(fact.subject, words, facts) && !names_other_thing(fact.object, words, facts);
}

// Whether the fact says that the subject is a kind of a longer name whose last words are the
// other subject's: "A potato is a kind of root vegetable" says that a potato is a vegetable.
bool names_a_kind_of(const SupportingFact& fact, const QuestionSubject& subject, std::span<const std::string> words,
                     std::span<const std::string> kind_words) {
  if (!is_broader_term_relation(fact.relation) || kind_words.empty()) return false;
  if (!end_is_subject(fact.subject, subject, words)) return false;
  const std::vector<std::string> kind = tokenize(without_qualifier(fact.object));
  return kind.size() > kind_words.size() &&
         std::equal(kind.end() - static_cast<std::ptrdiff_t>(kind_words.size()), kind.end(), kind_words.begin(),
                    is_same_word);
}

struct AskedSubject {
  const QuestionSubject& subject;
  std::vector<std::string> words;
};

bool joins_subjects(std::span<const SupportingFact> facts, const AskedSubject& first, const AskedSubject& second) {
  return std::any_of(facts.begin(), facts.end(), [&](const SupportingFact& fact) {
    return (fact_speaks_of(fact, first.subject, first.words, facts) &&
            fact_speaks_of(fact, second.subject, second.words, facts)) ||
           names_a_kind_of(fact, first.subject, first.words, second.words);
  });
}

// One entity that both subjects stand for ("ascorbic acid" and "vitamin c" are both vitamin C), or
// a fact of sameness between them.
bool makes_one(std::span<const SupportingFact> facts, const AskedSubject& first, const AskedSubject& second) {
  const bool shared_entity =
      std::any_of(first.subject.entity_names.begin(), first.subject.entity_names.end(),
                  [&](const std::string& name) { return subject_names_entity(second.subject, name); });
  if (shared_entity) return true;
  return std::any_of(facts.begin(), facts.end(), [&](const SupportingFact& fact) {
    if (!is_sameness_relation(fact.relation)) return false;
    return (end_is_subject(fact.subject, first.subject, first.words) &&
            end_is_subject(fact.object, second.subject, second.words)) ||
           (end_is_subject(fact.subject, second.subject, second.words) &&
            end_is_subject(fact.object, first.subject, first.words));
  });
}

AskedSubject asked(const QuestionSubject& subject) { return AskedSubject{subject, tokenize(subject.words)}; }

// Of two subjects, the one that a fact has hold the other ("Turmeric contains curcumin", "Berlin
// is part of Germany"), holder first; none when no fact does.
std::optional<std::pair<const AskedSubject*, const AskedSubject*>> one_holds_other(
    std::span<const SupportingFact> facts, const AskedSubject& first, const AskedSubject& second) {
  const auto is = [](const std::string& end, const AskedSubject& side) {
    return end_is_subject(end, side.subject, side.words);
  };
  for (const SupportingFact& fact : facts) {
    const bool holds = is_holding_relation(fact.relation) || is_has_part_relation(fact.relation);
    const bool held = is_held_relation(fact.relation) || is_part_of_relation(fact.relation);
    if (!holds && !held) continue;
    for (const auto& [a, b] : {std::pair{&first, &second}, std::pair{&second, &first}}) {
      if (is(fact.subject, *a) && is(fact.object, *b)) {
        if (holds) return std::pair{a, b};
        return std::pair{b, a};
      }
    }
  }
  return std::nullopt;
}

}  // namespace

void mark_asked_cautions(std::span<SupportingFact> facts, std::span<const QuestionSubject> subjects) {
  std::vector<const QuestionSubject*> asked_ends;
  for (const QuestionSubject& subject : subjects) {
    const bool names_an_end = std::any_of(facts.begin(), facts.end(), [&subject](const SupportingFact& fact) {
      return is_caution_relation(fact.relation) &&
             (subject_names_entity(subject, fact.subject) || subject_names_entity(subject, fact.object));
    });
    if (names_an_end) asked_ends.push_back(&subject);
  }
  // The asked end that names the entity, or none.
  const auto naming = [&asked_ends](std::string_view entity) -> const QuestionSubject* {
    for (const QuestionSubject* subject : asked_ends) {
      if (subject_names_entity(*subject, entity)) return subject;
    }
    return nullptr;
  };
  for (SupportingFact& fact : facts) {
    if (!is_caution_relation(fact.relation)) continue;
    const QuestionSubject* at_subject = naming(fact.subject);
    const QuestionSubject* at_object = naming(fact.object);
    // One end asked: the cautions that name it; none: every caution; more: a caution between two.
    fact.asked_caution = asked_ends.size() <= 1
                             ? asked_ends.empty() || at_subject != nullptr || at_object != nullptr
                             : at_subject != nullptr && at_object != nullptr && at_subject != at_object;
  }
}

void lead_with_caution_on_subjects(std::vector<SupportingFact>& facts, std::span<const QuestionSubject> subjects,
                                   bool medicines_in_general) {
  const auto naming = [subjects](std::string_view entity) -> const QuestionSubject* {
    for (const QuestionSubject& subject : subjects) {
      if (subject_names_entity(subject, entity)) return &subject;
    }
    return nullptr;
  };
  const auto between = std::find_if(facts.begin(), facts.end(), [&naming, medicines_in_general](const SupportingFact& fact) {
    if (!is_caution_relation(fact.relation)) return false;
    const QuestionSubject* at_subject = naming(fact.subject);
    const QuestionSubject* at_object = naming(fact.object);
    if (medicines_in_general) return at_subject != nullptr || at_object != nullptr;
    return at_subject != nullptr && at_object != nullptr && at_subject != at_object;
  });
  if (between == facts.end()) return;
  between->leads = true;
  std::rotate(facts.begin(), between, between + 1);
}

YesNoVerdict judge_yes_no(const QuestionProfile& profile, std::span<const QuestionSubject> subjects,
                          std::span<const SupportingFact> facts, bool reaches_kind_asked) {
  if (!profile.frame.yes_no || profile.frame.offers_alternatives || facts.empty()) return {};
  if (subjects.size() == 2) {
    const AskedSubject first = asked(subjects[0]);
    const AskedSubject second = asked(subjects[1]);
    if (profile.asks_if_same && !makes_one(facts, first, second)) {
      if (const auto holding = one_holds_other(facts, first, second))
        return YesNoVerdict{VerdictKind::kOneHoldsOther, holding->first->subject.words, holding->second->subject.words};
      return YesNoVerdict{VerdictKind::kNotOne, subjects[0].words, subjects[1].words};
    }
    // Statements about each of two subjects do not answer whether they go together: saying that
    // they address the question would read as a yes.
    if (!reaches_kind_asked && !joins_subjects(facts, first, second))
      return YesNoVerdict{VerdictKind::kNothingTogether, subjects[0].words, subjects[1].words};
  }
  return YesNoVerdict{profile.about_risks ? VerdictKind::kCautions : VerdictKind::kEvidence, {}, {}};
}

}  // namespace tolvaran

#include "src/answer/scoring/two_sided_leads.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/text/unicode.h"
#include "src/answer/question/profile_question.h"
#include "src/answer/words/question_tokens.h"
#include "src/answer/scoring/name_words.h"
#include "src/answer/facts/relation_families.h"
#include "src/answer/scoring/score_order.h"

namespace tolvaran {
namespace {

constexpr float kMainSenseBonus = 0.5f;      // names a side in its main sense
constexpr float kJoinsOtherSideBonus = 0.5f;  // ... and its other entity belongs to the other side too
constexpr float kSideLeadBonus = 2.0f;        // the best such fact of each side

// One side of the question: its word, and per sense that the facts name (in score order), the
// names of the entities its facts join it to, without their qualifiers.
struct Side {
  std::string word;
  std::vector<std::pair<std::string, std::vector<std::string>>> senses;
  std::optional<std::string> main;
};

// "alligator" and "alligator (leather)" are senses of "alligator"; "alligator lizard" is not.
bool is_sense_of(std::string_view name, std::string_view word) {
  return !word.empty() && without_qualifier(name) == word;
}

bool contains(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

void add_neighbour(Side& side, const std::string& sense, std::string neighbour) {
  auto found = std::find_if(side.senses.begin(), side.senses.end(), [&sense](const auto& s) { return s.first == sense; });
  if (found == side.senses.end()) found = side.senses.insert(side.senses.end(), {sense, {}});
  if (!neighbour.empty() && !contains(found->second, neighbour)) found->second.push_back(std::move(neighbour));
}

// Whether the entity named `name` (lower-cased, unqualified) belongs to the side: one of its
// senses, or an entity that one of its senses is joined to.
bool belongs_to(const Side& side, std::string_view name) {
  if (is_sense_of(name, side.word)) return true;
  return std::any_of(side.senses.begin(), side.senses.end(),
                     [name](const auto& sense) { return contains(sense.second, name); });
}

void choose_main_sense(Side& side, const Side& other) {
  for (const auto& [sense, neighbours] : side.senses) {
    if (std::any_of(neighbours.begin(), neighbours.end(), [&other](const std::string& n) { return belongs_to(other, n); })) {
      side.main = sense;
      return;
    }
  }
  for (const auto& sense : side.senses) {
    if (sense.first == side.word) side.main = sense.first;
  }
}

struct FactEnds {
  std::string subject;
  std::string object;
};

FactEnds lowered_ends(const ScoredFact& scored) {
  return {to_lower(scored.fact.subject), to_lower(scored.fact.object)};
}

// How one fact stands to one side: it names the side's main sense (and then what its other
// end is, and whether the main sense is its subject), a rarer sense of it, or neither.
struct SideRole {
  bool main = false;
  bool rare = false;
  bool main_is_subject = false;
  std::string other_end;  // the fact's other end, lower-cased; set with `main`
};

SideRole role_in(const Side& side, const FactEnds& ends) {
  SideRole role;
  for (const auto& [end, other] : {std::pair{&ends.subject, &ends.object}, std::pair{&ends.object, &ends.subject}}) {
    if (!is_sense_of(*end, side.word)) continue;
    if (side.main && *end == *side.main) {
      role.main = true;
      role.main_is_subject = role.main_is_subject || end == &ends.subject;
      role.other_end = *other;
    } else {
      role.rare = true;
    }
  }
  return role;
}

// Whether the fact's other end belongs to the other side, through that side's main sense or
// one of the entities it is joined to; a rarer sense of the other side does not count.
bool joins(const Side& other, const std::string& other_end) {
  if (is_sense_of(other_end, other.word)) return other.main && other_end == *other.main;
  return belongs_to(other, without_qualifier(other_end));
}

void add_to_coverage(ScoredFact& scored, float bonus) {
  scored.cov = scored.cov + bonus;
  scored.fact.score = sum_components(scored);
}

}  // namespace

void lead_with_both_sides(std::vector<ScoredFact>& scored, const QuestionProfile& profile) {
  if (!profile.two_sided) return;
  const auto subjects = select_subject_phrases(profile.phrases);
  if (subjects.size() != 2) return;
  Side sides[2] = {{join_tokens(subjects[0].get().words), {}, {}}, {join_tokens(subjects[1].get().words), {}, {}}};
  if (sides[0].word == sides[1].word) return;

  std::vector<FactEnds> ends;
  ends.reserve(scored.size());
  for (const ScoredFact& fact : scored) {
    FactEnds& e = ends.emplace_back(lowered_ends(fact));
    for (Side& side : sides) {
      if (is_sense_of(e.subject, side.word)) add_neighbour(side, e.subject, std::string(without_qualifier(e.object)));
      if (is_sense_of(e.object, side.word)) add_neighbour(side, e.object, std::string(without_qualifier(e.subject)));
    }
  }
  choose_main_sense(sides[0], sides[1]);
  choose_main_sense(sides[1], sides[0]);

  // Per fact and side: names the main sense, joins the other side, says what the main sense is
  // (its broader term), names a rarer sense.
  struct Standing {
    bool main[2] = {false, false};
    bool joined[2] = {false, false};
    bool what_it_is[2] = {false, false};
    bool rare = false;
  };
  std::vector<Standing> standings(scored.size());
  for (std::size_t i = 0; i < scored.size(); ++i) {
    float bonus = 0.0f;
    for (std::size_t s = 0; s < 2; ++s) {
      const SideRole role = role_in(sides[s], ends[i]);
      standings[i].rare = standings[i].rare || role.rare;
      if (!role.main) continue;
      standings[i].main[s] = true;
      standings[i].what_it_is[s] = role.main_is_subject && is_broader_term_relation(scored[i].fact.relation);
      bonus = bonus + kMainSenseBonus;
      if (joins(sides[1 - s], role.other_end)) {
        standings[i].joined[s] = true;
        bonus = bonus + kJoinsOtherSideBonus;
      }
    }
    if (bonus > 0.0f) add_to_coverage(scored[i], bonus);
  }

  // The best fact of each side leads, never one that names a rarer sense of either side. A
  // question that compares the sides leads with what each is (its broader term), joining the
  // other side if one does, else with one that joins the other side; a question about how they
  // relate the other way round. A fact that leads for both sides counts once.
  std::vector<std::size_t> order(scored.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  sort_by_score_descending(order, [&scored](std::size_t i) { return scored[i].fact.score; });
  const int what_it_is_weight = profile.compares ? 2 : 1;
  const int joined_weight = profile.compares ? 1 : 2;
  const auto rank = [&](std::size_t i, std::size_t s) {
    return (standings[i].what_it_is[s] ? what_it_is_weight : 0) + (standings[i].joined[s] ? joined_weight : 0);
  };
  std::vector<std::size_t> leads;
  for (std::size_t s = 0; s < 2; ++s) {
    std::optional<std::size_t> lead;
    for (const std::size_t i : order) {
      if (!standings[i].main[s] || standings[i].rare) continue;
      if (!lead || rank(i, s) > rank(*lead, s)) lead = i;
    }
    if (lead && std::find(leads.begin(), leads.end(), *lead) == leads.end()) leads.push_back(*lead);
  }
  for (const std::size_t i : leads) add_to_coverage(scored[i], kSideLeadBonus);
  sort_by_score_descending(scored, [](const ScoredFact& s) { return s.fact.score; });
}

}  // namespace tolvaran

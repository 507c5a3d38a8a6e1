#include "src/answer/selection/fact_selection.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <utility>

#include "base/bytes/byte_reader.h"
#include "src/answer/retrieval/module_row.h"
#include "src/answer/retrieval/supporting_facts.h"
#include "src/answer/selection/mirrored_links.h"
#include "src/answer/selection/statement_groups.h"
#include "src/answer/selection/statement_words.h"

namespace tolvaran {
namespace {

struct Groups {
  ModuleRowMap<std::vector<std::uint32_t>> members;  // (module, group id) -> member fact ids
  ModuleRowMap<ModuleRow> of_fact;                   // (module, fact id) -> (module, group id)
};

// Gives each leading fact its group's text and records the groups.
Groups attach_statement_groups(const KnowledgeBase& kb, std::span<ScoredFact> leading) {
  Groups groups;
  for (ScoredFact& scored : leading) {
    const ModuleFile* const module = kb.module_at(scored.module_position);
    if (!module) continue;
    std::optional<StatementGroup> group = find_statement_group(*module, scored.fact_id);
    if (!group) continue;
    scored.fact.statement = std::move(group->text);
    const ModuleRow group_row{scored.module_position, group->id};
    groups.members.try_emplace(group_row, std::move(group->members));  // the first list stays
    groups.of_fact.insert_or_assign(ModuleRow{scored.module_position, scored.fact_id}, group_row);
  }
  return groups;
}

// The kept fact whose link the scored fact states from the other end, if any.
std::optional<std::size_t> find_mirror(const std::vector<ScoredFact>& kept, const std::vector<ClaimWords>& kept_claims,
                                       const ScoredFact& scored, const ClaimWords& claim) {
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (is_mirrored_link({kept[i].fact, kept_claims[i]}, {scored.fact, claim})) return i;
  }
  return std::nullopt;
}

// The leading facts that state one of at most `limit` distinct claims, in order. A fact that
// states a kept fact's link from its other end is no claim of its own: it takes the kept fact's
// place (and the better score) when only its subject is what the question asks about.
std::vector<ScoredFact> keep_distinct_claims(std::span<ScoredFact> leading, std::size_t limit) {
  std::vector<ClaimWords> accepted;
  std::vector<ScoredFact> kept;
  std::vector<ClaimWords> kept_claims;
  std::vector<std::optional<std::size_t>> claim_of_kept;  // the accepted claim a kept fact opened
  for (ScoredFact& scored : leading) {
    ClaimWords claim = describe_claim(scored.fact.statement, scored.fact.subject, scored.fact.object);
    if (const std::optional<std::size_t> mirror = find_mirror(kept, kept_claims, scored, claim)) {
      ScoredFact& other = kept[*mirror];
      if (scored.subject_asked && !other.subject_asked) {
        const float score = std::max(other.fact.score, scored.fact.score);
        if (claim_of_kept[*mirror]) accepted[*claim_of_kept[*mirror]] = claim;
        kept_claims[*mirror] = std::move(claim);
        other = std::move(scored);
        other.fact.score = score;
      }
      continue;
    }
    const bool restates = std::any_of(accepted.begin(), accepted.end(),
                                      [&claim](const ClaimWords& other) { return is_same_claim(claim, other); });
    std::optional<std::size_t> opened;
    if (!restates) {
      if (accepted.size() >= limit) continue;
      opened = accepted.size();
      accepted.push_back(claim);
    }
    kept.push_back(std::move(scored));
    kept_claims.push_back(std::move(claim));
    claim_of_kept.push_back(opened);
  }
  // A fact that gave its place to its mirror leaves its restatements behind, now stated the
  // other way round from the fact that took the place.
  std::vector<ScoredFact> once;
  std::vector<ClaimWords> once_claims;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (find_mirror(once, once_claims, kept[i], kept_claims[i])) continue;
    once.push_back(std::move(kept[i]));
    once_claims.push_back(std::move(kept_claims[i]));
  }
  return once;
}

}  // namespace

std::vector<SupportingFact> select_answer_facts(const KnowledgeBase& kb, std::vector<ScoredFact> scored,
                                                std::size_t limit) {
  const std::size_t budget = checked_mul(limit, kScoredFactsPerClaim).value_or(std::numeric_limits<std::size_t>::max());
  const std::span<ScoredFact> leading(scored.data(), std::min(budget, scored.size()));

  const Groups groups = attach_statement_groups(kb, leading);
  const std::vector<ScoredFact> kept = keep_distinct_claims(leading, limit);

  std::vector<SupportingFact> out;
  ModuleRowSet seen;
  ModuleRowSet expanded;
  for (const ScoredFact& fact : kept) {
    // The scored fact was built from the same row, without its source, and already carries
    // the group's statement and the total score: only the source is still to be read.
    SupportingFact record = fact.fact;
    if (!attach_fact_source(kb, fact.module_position, fact.fact_id, record)) continue;
    const ModuleRow fact_row{fact.module_position, fact.fact_id};
    seen.insert(fact_row);
    out.push_back(std::move(record));

    const auto group = groups.of_fact.find(fact_row);
    if (group == groups.of_fact.end() || !expanded.insert(group->second).second) continue;
    const auto members = groups.members.find(group->second);
    if (members == groups.members.end()) continue;
    const std::size_t places = std::min(members->second.size(), kMaxExpandedMembers);
    for (std::size_t i = 0; i < places; ++i) {
      const ModuleRow member_row{fact.module_position, members->second[i]};
      if (!seen.insert(member_row).second) continue;
      std::optional<SupportingFact> member =
          build_supporting_fact(kb, fact.module_position, member_row.id, fact.fact.score, true);
      if (!member) continue;
      member->statement = fact.fact.statement;
      member->subject = fact.fact.subject;
      member->relation = fact.fact.relation;
      member->object = fact.fact.object;
      out.push_back(std::move(*member));
    }
  }
  return out;
}

}  // namespace tolvaran

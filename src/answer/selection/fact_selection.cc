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

// The leading facts that state one of at most `limit` distinct claims, in order.
std::vector<ScoredFact> keep_distinct_claims(std::span<ScoredFact> leading, std::size_t limit) {
  std::vector<ClaimWords> accepted;
  std::vector<ScoredFact> kept;
  for (ScoredFact& scored : leading) {
    ClaimWords claim = describe_claim(scored.fact.statement, scored.fact.subject, scored.fact.object);
    const bool restates = std::any_of(accepted.begin(), accepted.end(),
                                      [&claim](const ClaimWords& other) { return is_same_claim(claim, other); });
    if (!restates) {
      if (accepted.size() >= limit) continue;
      accepted.push_back(std::move(claim));
    }
    kept.push_back(std::move(scored));
  }
  return kept;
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

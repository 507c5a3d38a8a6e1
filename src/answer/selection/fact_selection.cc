#include "src/answer/selection/fact_selection.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <utility>

#include "base/bytes/byte_reader.h"
#include "base/text/unicode.h"
#include "src/answer/question/phrase_weights.h"
#include "src/answer/facts/module_row.h"
#include "src/answer/facts/supporting_facts.h"
#include "src/answer/selection/mirrored_links.h"
#include "src/answer/selection/statement_groups.h"
#include "src/answer/selection/statement_words.h"
#include "src/answer/selection/word_links.h"
#include "src/answer/scoring/candidate_word_tests.h"
#include "src/modules/row_lookups.h"
#include "src/modules/tokenizer.h"

namespace tolvaran {
namespace {

struct ShownText {
  std::string text;
  std::optional<std::uint32_t> member;  // the member whose own statement it is, if any
};

struct Groups {
  ModuleRowMap<std::vector<std::uint32_t>> members;  // (module, group id) -> member fact ids
  ModuleRowMap<ModuleRow> of_fact;                   // (module, fact id) -> (module, group id)
  ModuleRowMap<ShownText> shown;                     // (module, group id) -> what the group shows
};

// How many of the question's subject phrases and content words the text names whole.
std::size_t count_named_phrases(std::string_view text, std::span<const QuestionPhrase> phrases) {
  const std::vector<std::string> tokens = tokenize(text);
  return static_cast<std::size_t>(std::count_if(phrases.begin(), phrases.end(), [&tokens](const QuestionPhrase& p) {
    return p.weight >= kContentWordWeight && phrase_in_tokens(p, tokens);
  }));
}

// What a group shows: its text, or the own statement of the first member that names more of the
// question's phrases than any text before it ("Ginger may ease nausea and vomiting in early
// pregnancy" in the group "Ginger can ease nausea" for a question about ginger in pregnancy).
ShownText choose_shown_text(const KnowledgeBase& kb, std::uint64_t module_position, const StatementGroup& group,
                            std::uint32_t fact_id, std::string_view own_statement,
                            std::span<const QuestionPhrase> phrases) {
  ShownText shown{group.text, std::nullopt};
  const ModuleFile* const module = kb.module_at(module_position);
  if (phrases.empty() || module == nullptr) return shown;
  const ModuleTable* const statements = module->table(qem::kStatementTable);
  std::size_t best = count_named_phrases(group.text, phrases);
  const std::size_t places = std::min(group.members.size(), kMaxExpandedMembers);
  for (std::size_t i = 0; i < places; ++i) {
    const std::uint32_t member = group.members[i];
    std::string text;
    if (member == fact_id) {
      text = own_statement;
    } else if (statements != nullptr) {
      if (std::optional<std::string> row = read_row_bytes(*module, *statements, member))
        text = rebuild_statement(*module, *row);
    }
    if (trim_white_space(text).empty()) continue;
    const std::size_t named = count_named_phrases(text, phrases);
    if (named <= best) continue;
    best = named;
    shown = ShownText{std::move(text), member};
  }
  return shown;
}

// Gives each leading fact the text its group shows and records the groups.
Groups attach_statement_groups(const KnowledgeBase& kb, std::span<ScoredFact> leading,
                               std::span<const QuestionPhrase> phrases) {
  Groups groups;
  for (ScoredFact& scored : leading) {
    const ModuleFile* const module = kb.module_at(scored.module_position);
    if (!module) continue;
    std::optional<StatementGroup> group = find_statement_group(*module, scored.fact_id);
    if (!group) continue;
    const ModuleRow group_row{scored.module_position, group->id};
    auto shown = groups.shown.find(group_row);
    if (shown == groups.shown.end()) {
      shown = groups.shown
                  .try_emplace(group_row, choose_shown_text(kb, scored.module_position, *group, scored.fact_id,
                                                            scored.fact.statement, phrases))
                  .first;
    }
    scored.fact.statement = shown->second.text;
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

// The kept fact, outside any statement group, that links the same words as the scored fact
// (word_links.h), if any.
std::optional<std::size_t> find_same_words(const std::vector<WordLink>& kept_links, const WordLink& link) {
  for (std::size_t i = 0; i < kept_links.size(); ++i) {
    if (links_same_words(kept_links[i], link)) return i;
  }
  return std::nullopt;
}

// The leading facts that state one of at most `limit` distinct claims, in order. A fact that
// states a kept fact's link from its other end is no claim of its own: it takes the kept fact's
// place (and the better score) when only its subject is what the question asks about. Nor is a
// fact outside the statement groups that links the words a kept one links: it takes the kept
// fact's place when its relation ties the words more strongly.
std::vector<ScoredFact> keep_distinct_claims(const KnowledgeBase& kb, std::span<ScoredFact> leading, std::size_t limit,
                                             const Groups& groups) {
  std::vector<ClaimWords> accepted;
  std::vector<ScoredFact> kept;
  std::vector<ClaimWords> kept_claims;
  std::vector<WordLink> kept_links;  // empty for a fact of a statement group
  std::vector<std::optional<std::size_t>> claim_of_kept;  // the accepted claim a kept fact opened
  RelationSurfaceWords surfaces;
  for (ScoredFact& scored : leading) {
    ClaimWords claim = describe_claim(scored.fact.statement, scored.fact.subject, scored.fact.object);
    const bool grouped = groups.of_fact.contains(ModuleRow{scored.module_position, scored.fact_id});
    WordLink link = grouped ? WordLink{} : describe_word_link(kb, scored, claim, surfaces);
    if (const std::optional<std::size_t> mirror = find_mirror(kept, kept_claims, scored, claim)) {
      ScoredFact& other = kept[*mirror];
      if (scored.subject_asked && !other.subject_asked) {
        const float score = std::max(other.fact.score, scored.fact.score);
        if (claim_of_kept[*mirror]) accepted[*claim_of_kept[*mirror]] = claim;
        kept_claims[*mirror] = std::move(claim);
        kept_links[*mirror] = std::move(link);
        other = std::move(scored);
        other.fact.score = score;
      }
      continue;
    }
    if (const std::optional<std::size_t> same = grouped ? std::nullopt : find_same_words(kept_links, link)) {
      ScoredFact& other = kept[*same];
      if (word_link_strength(scored.fact.relation) > word_link_strength(other.fact.relation)) {
        const float score = std::max(other.fact.score, scored.fact.score);
        if (claim_of_kept[*same]) accepted[*claim_of_kept[*same]] = claim;
        kept_claims[*same] = std::move(claim);
        kept_links[*same] = std::move(link);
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
    kept_links.push_back(std::move(link));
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
                                                std::size_t limit, std::span<const QuestionPhrase> phrases) {
  const std::size_t budget = checked_mul(limit, kScoredFactsPerClaim).value_or(std::numeric_limits<std::size_t>::max());
  const std::span<ScoredFact> leading(scored.data(), std::min(budget, scored.size()));

  const Groups groups = attach_statement_groups(kb, leading, phrases);
  const std::vector<ScoredFact> kept = keep_distinct_claims(kb, leading, limit, groups);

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
    const std::size_t group_start = out.size() - 1;
    const auto shown = groups.shown.find(group->second);
    const bool shows_a_member = shown != groups.shown.end() && shown->second.member.has_value();
    const std::uint32_t shown_member = shows_a_member ? *shown->second.member : 0;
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
      // The member whose own words the group shows goes first, so that its source is cited first.
      if (shows_a_member && shown_member == member_row.id)
        std::rotate(out.begin() + static_cast<std::ptrdiff_t>(group_start), out.end() - 1, out.end());
    }
  }
  return out;
}

}  // namespace tolvaran

#include "src/answer/map/concept_map.h"

#include <algorithm>
#include <array>
#include <optional>
#include <tuple>
#include <utility>

#include "base/bytes/keyed_hash.h"
#include "base/text/ascii.h"
#include "base/text/unicode.h"
#include "src/answer/entities/entity_lookup.h"
#include "src/answer/map/concept_links.h"
#include "src/answer/map/entity_facts.h"
#include "src/answer/map/neighbour_expansion.h"
#include "src/modules/row_lookups.h"
#include "src/search/term_counts.h"

namespace tolvaran {
namespace {

constexpr std::size_t kMaxOutgoingRows = 400;
constexpr std::size_t kMaxIncomingFacts = 24;
constexpr std::size_t kCandidatesPerModule = 10;
// With fewer branches than this, neighbour expansion tops the map up.
constexpr std::size_t kTopUpBelow = 3;

// How often each other entity is named by the answer's facts, and the links between them.
struct AnswerTally {
  std::vector<TermCount> mentions;  // first-seen order
  KeyedTextMap<std::size_t> mention_positions;
  KeyedTextMap<LinkTally> edges;  // entity text -> (relation, other text) counts

  void mention(std::string_view text) {
    const auto [it, inserted] = mention_positions.try_emplace(std::string(text), mentions.size());
    if (inserted) {
      mentions.emplace_back(std::string(text), 1);
    } else {
      ++mentions[it->second].second;
    }
  }
};

AnswerTally tally_answer_facts(std::string_view subject_key, std::span<const SupportingFact> facts) {
  AnswerTally tally;
  for (const SupportingFact& fact : facts) {
    const std::array<std::pair<std::string_view, std::string_view>, 2> orientations = {
        std::pair<std::string_view, std::string_view>{fact.subject, fact.object}, {fact.object, fact.subject}};
    for (const auto& [here_raw, there_raw] : orientations) {
      const std::string_view here = trim_white_space(here_raw);
      const std::string_view there = trim_white_space(there_raw);
      if (here.empty() || there.empty() || to_lower(here) == subject_key) continue;
      tally.mention(here);
      // A fact joining an entity to itself ("Dog is another word for domestic dog") is no edge.
      if (to_lower(there) == subject_key || to_lower(there) == to_lower(here)) continue;
      tally.edges[std::string(here)].add(fact.relation, there, 1);
    }
  }
  return tally;
}

struct PairRecord {
  std::uint16_t relation_index;
  std::uint32_t other_id;
  std::uint64_t count;
};

// The (relation, other entity) pairs of the facts with their counts, strongest first.
std::vector<PairRecord> rank_pairs(const std::vector<EntityFact>& facts, std::optional<std::uint32_t> subject_id) {
  std::vector<std::pair<std::uint16_t, std::uint32_t>> pairs;
  for (const EntityFact& fact : facts) {
    if (subject_id && fact.other_id == *subject_id) continue;
    pairs.emplace_back(fact.relation_index, fact.other_id);
  }
  std::sort(pairs.begin(), pairs.end());
  std::vector<PairRecord> records;
  for (std::size_t i = 0; i < pairs.size();) {
    std::size_t j = i;
    while (j < pairs.size() && pairs[j] == pairs[i]) ++j;
    records.push_back({pairs[i].first, pairs[i].second, j - i});
    i = j;
  }
  std::stable_sort(records.begin(), records.end(), [](const PairRecord& a, const PairRecord& b) {
    if (a.count != b.count) return a.count > b.count;
    return std::tie(a.relation_index, a.other_id) < std::tie(b.relation_index, b.other_id);
  });
  return records;
}

// Counts one module's strongest links of the entity into `candidates`.
void tally_module_links(const ModuleFile& module, std::string_view entity_key, std::string_view subject_key,
                        LinkTally& candidates) {
  const auto entity_id = find_entity_by_surface(module, entity_key);
  if (!entity_id) return;
  const auto subject_id = find_entity_by_surface(module, subject_key);
  const auto records = rank_pairs(read_entity_facts(module, *entity_id, kMaxOutgoingRows, kMaxIncomingFacts), subject_id);
  const ModuleTable* name_table = module.table(qem::kEntityNameTable);
  // Records skipped for want of a name still use up one of the module's places.
  const std::size_t walked = std::min(records.size(), kCandidatesPerModule);
  for (std::size_t r = 0; r < walked; ++r) {
    const PairRecord& record = records[r];
    if (record.other_id == qem::kNoEntity || name_table == nullptr) continue;
    const auto row = read_row_bytes(module, *name_table, record.other_id);
    if (!row || row->empty()) continue;
    candidates.add(relation_name_at(module, record.relation_index), utf8_lossy(*row), record.count);
  }
}

bool holds_object(const std::vector<ConceptLeaf>& links, std::string_view object) {
  return std::any_of(links.begin(), links.end(),
                     [object](const ConceptLeaf& link) { return equals_ignoring_ascii_case(link.object, object); });
}

// Fills a branch that has at most one link of its own from the modules' fact tables.
void fill_from_modules(const KnowledgeBase& base, std::string_view entity, std::string_view subject_key,
                       std::vector<ConceptLeaf>& links) {
  const std::string entity_key = to_lower(entity);
  LinkTally candidates;
  for (const ModuleHandle& module : base.modules) {
    if (module) tally_module_links(*module, entity_key, subject_key, candidates);
  }
  std::vector<ConceptLeaf> ranked = candidates.take_links();
  sort_links_by_object(ranked);
  if (ranked.size() > kMaxConceptLinks) ranked.resize(kMaxConceptLinks);
  for (ConceptLeaf& candidate : ranked) {
    if (links.size() >= kMaxConceptLinks) break;
    if (!holds_object(links, candidate.object)) links.push_back(std::move(candidate));
  }
}

bool holds_entity(const std::vector<ConceptBranch>& branches, std::string_view entity) {
  return std::any_of(branches.begin(), branches.end(), [entity](const ConceptBranch& branch) {
    return equals_ignoring_ascii_case(branch.entity, entity);
  });
}

}  // namespace

ConceptMap build_concept_map(const KnowledgeBase& base, std::string subject, std::span<const SupportingFact> facts) {
  const std::string subject_key = to_lower(subject);
  AnswerTally tally = tally_answer_facts(subject_key, facts);

  ConceptMap map{.center = std::move(subject), .branches = {}};
  if (tally.mentions.empty()) {
    map.branches = expand_neighbors(base, subject_key);
    return map;
  }

  sort_term_counts(tally.mentions);
  if (tally.mentions.size() > kMaxConceptBranches) tally.mentions.resize(kMaxConceptBranches);
  for (auto& [entity, count] : tally.mentions) {
    std::vector<ConceptLeaf> links;
    if (const auto edges = tally.edges.find(entity); edges != tally.edges.end()) {
      links = edges->second.take_links();
      tally.edges.erase(edges);
    }
    if (links.size() >= 2) {
      sort_links_by_object(links);
      if (links.size() > kMaxConceptLinks) links.resize(kMaxConceptLinks);
    } else {
      fill_from_modules(base, entity, subject_key, links);
    }
    map.branches.push_back({std::move(entity), std::move(links), count});
  }

  if (map.branches.size() < kTopUpBelow) {
    for (ConceptBranch& neighbour : expand_neighbors(base, subject_key)) {
      if (map.branches.size() >= kMaxConceptBranches) break;
      if (!holds_entity(map.branches, neighbour.entity)) map.branches.push_back(std::move(neighbour));
    }
  }
  return map;
}

}  // namespace tolvaran

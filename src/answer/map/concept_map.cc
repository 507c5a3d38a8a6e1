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
#include "src/answer/facts/entity_facts.h"
#include "src/answer/map/link_direction.h"
#include "src/answer/map/neighbour_expansion.h"
#include "src/answer/words/word_set.h"
#include "src/modules/row_lookups.h"
#include "src/search/term_counts.h"

namespace tolvaran {
namespace {

constexpr std::size_t kMaxOutgoingRows = 400;
constexpr std::size_t kMaxIncomingFacts = 24;
constexpr std::size_t kCandidatesPerModule = 10;
// With fewer branches than this, neighbour expansion tops the map up.
constexpr std::size_t kTopUpBelow = 3;

// How often each other entity is named by the answer's facts, and the links between them. Names
// that differ only in ASCII letter case are one entity, shown as first seen.
struct AnswerTally {
  std::vector<TermCount> mentions;  // first-seen order
  KeyedTextMap<std::size_t> mention_positions;  // ASCII-lowered name -> index into mentions
  KeyedTextMap<LinkTally> edges;  // ASCII-lowered entity name -> (relation, other text) counts

  void mention(std::string_view text) {
    const auto [it, inserted] = mention_positions.try_emplace(ascii_lowered(text), mentions.size());
    if (inserted) {
      mentions.emplace_back(std::string(text), 1);
    } else {
      ++mentions[it->second].second;
    }
  }
};

// The relation names of the module a fact of the answer comes from; none when no loaded module
// has the fact's module name.
std::span<const std::string> fact_module_relations(const KnowledgeBase& base, const SupportingFact& fact) {
  for (std::size_t i = 0; i < base.modules.size() && i < base.display_names.size(); ++i) {
    if (base.modules[i] && base.display_names[i] == fact.module) return base.modules[i]->relation_names;
  }
  return {};
}

AnswerTally tally_answer_facts(const KnowledgeBase& base, std::string_view subject_key,
                               std::span<const SupportingFact> facts) {
  AnswerTally tally;
  for (const SupportingFact& fact : facts) {
    const std::string backwards = relation_read_backwards(fact.relation, fact_module_relations(base, fact));
    const std::array<std::tuple<std::string_view, std::string_view, std::string_view>, 2> orientations = {
        std::tuple<std::string_view, std::string_view, std::string_view>{fact.subject, fact.relation, fact.object},
        {fact.object, backwards, fact.subject}};
    for (const auto& [here_raw, relation, there_raw] : orientations) {
      const std::string_view here = trim_white_space(here_raw);
      const std::string_view there = trim_white_space(there_raw);
      if (here.empty() || there.empty() || to_lower(here) == subject_key) continue;
      tally.mention(here);
      // A fact joining an entity to itself ("Dog is another word for domestic dog") is no edge.
      if (to_lower(there) == subject_key || to_lower(there) == to_lower(here)) continue;
      tally.edges[ascii_lowered(here)].add(relation, there, 1);
    }
  }
  return tally;
}

struct PairRecord {
  std::uint16_t relation_index;
  bool outgoing;  // the entity is the facts' subject
  std::uint32_t other_id;
  std::uint64_t count;

  // Both readings of one relation and other entity side by side, the entity's own fact first.
  auto key() const { return std::make_tuple(relation_index, other_id, !outgoing); }
};

// The facts as read from the entity asked about: a fact whose subject is the other end takes
// the module's name for that reading where the module has one (HAS_KIND for IS_A), so that a
// link the module states from both ends counts twice as one link. A fact without a relation
// name reads the same both ways.
std::vector<EntityFact> read_from_entity(const ModuleFile& module, std::vector<EntityFact> facts) {
  for (EntityFact& fact : facts) {
    if (fact.outgoing) continue;
    const std::string_view relation = relation_name_at(module, fact.relation_index);
    if (relation.empty()) {
      fact.outgoing = true;
    } else if (const auto inverse = index_read_backwards(relation, module.relation_names)) {
      fact.relation_index = static_cast<std::uint16_t>(*inverse);
      fact.outgoing = true;
    }
  }
  return facts;
}

// The (relation, direction, other entity) triples of the facts with their counts, strongest first.
std::vector<PairRecord> rank_pairs(const std::vector<EntityFact>& facts, std::optional<std::uint32_t> subject_id) {
  std::vector<PairRecord> pairs;
  for (const EntityFact& fact : facts) {
    if (subject_id && fact.other_id == *subject_id) continue;
    pairs.push_back({fact.relation_index, fact.outgoing, fact.other_id, 1});
  }
  std::sort(pairs.begin(), pairs.end(), [](const PairRecord& a, const PairRecord& b) { return a.key() < b.key(); });
  std::vector<PairRecord> records;
  for (std::size_t i = 0; i < pairs.size();) {
    std::size_t j = i;
    while (j < pairs.size() && pairs[j].key() == pairs[i].key()) ++j;
    records.push_back({pairs[i].relation_index, pairs[i].outgoing, pairs[i].other_id, j - i});
    i = j;
  }
  std::stable_sort(records.begin(), records.end(), [](const PairRecord& a, const PairRecord& b) {
    if (a.count != b.count) return a.count > b.count;
    return a.key() < b.key();
  });
  return records;
}

// Counts one module's strongest links of the entity into `candidates`, each relation read from
// the entity to the other end ("NAME <-" where the module has no name for a backwards reading).
void tally_module_links(const ModuleFile& module, std::string_view entity_key, std::string_view subject_key,
                        LinkTally& candidates) {
  const auto entity_id = find_entity_by_surface(module, entity_key);
  if (!entity_id) return;
  const auto subject_id = find_entity_by_surface(module, subject_key);
  const auto records = rank_pairs(
      read_from_entity(module, read_entity_facts(module, *entity_id, kMaxOutgoingRows, kMaxIncomingFacts)), subject_id);
  const ModuleTable* name_table = module.table(qem::kEntityNameTable);
  // Records skipped for want of a name still use up one of the module's places.
  const std::size_t walked = std::min(records.size(), kCandidatesPerModule);
  for (std::size_t r = 0; r < walked; ++r) {
    const PairRecord& record = records[r];
    if (record.other_id == qem::kNoEntity || name_table == nullptr) continue;
    const auto row = read_row_bytes(module, *name_table, record.other_id);
    if (!row || row->empty()) continue;
    const std::string_view relation = relation_name_at(module, record.relation_index);
    candidates.add(record.outgoing ? std::string(relation) : relation_read_backwards(relation, module.relation_names),
                   utf8_lossy(*row), record.count);
  }
}

// The names the map draws, ASCII letter case aside: the centre, every topic, then each leaf as
// it is placed. A name drawn once is not drawn again.
class DrawnNames {
 public:
  // True when the name was not drawn yet; it is drawn from now on.
  bool take(std::string_view name) { return names_.insert(ascii_lowered(name)).second; }

 private:
  WordSet names_;
};

// Appends the candidates whose object is not drawn yet, in their order, while the branch has
// room.
void place_leaves(std::vector<ConceptLeaf>& candidates, DrawnNames& drawn, std::vector<ConceptLeaf>& links) {
  for (ConceptLeaf& candidate : candidates) {
    if (links.size() >= kMaxConceptLinks) break;
    if (drawn.take(candidate.object)) links.push_back(std::move(candidate));
  }
}

// Fills a branch that has at most one link of its own from the modules' fact tables.
void fill_from_modules(const KnowledgeBase& base, std::string_view entity, std::string_view subject_key,
                       DrawnNames& drawn, std::vector<ConceptLeaf>& links) {
  const std::string entity_key = to_lower(entity);
  LinkTally candidates;
  for (const ModuleHandle& module : base.modules) {
    if (module) tally_module_links(*module, entity_key, subject_key, candidates);
  }
  std::vector<ConceptLeaf> ranked = candidates.take_links();
  sort_links_by_object(ranked);
  place_leaves(ranked, drawn, links);
}

}  // namespace

ConceptMap build_concept_map(const KnowledgeBase& base, std::string subject, std::span<const SupportingFact> facts) {
  const std::string subject_key = to_lower(subject);
  AnswerTally tally = tally_answer_facts(base, subject_key, facts);
  ConceptMap map{.center = std::move(subject), .branches = {}};
  DrawnNames drawn;
  drawn.take(map.center);

  // The topics: the entities the answer names most, topped up with the subject's neighbours.
  sort_term_counts(tally.mentions);
  if (tally.mentions.size() > kMaxConceptBranches) tally.mentions.resize(kMaxConceptBranches);
  for (auto& [entity, count] : tally.mentions) {
    if (drawn.take(entity)) map.branches.push_back({std::move(entity), {}, count});
  }
  if (map.branches.size() < kTopUpBelow) {
    // A neighbour's links only restate how it joins the centre; its leaves are filled below.
    for (ConceptBranch& neighbour : expand_neighbors(base, subject_key)) {
      if (map.branches.size() >= kMaxConceptBranches) break;
      if (drawn.take(neighbour.entity)) map.branches.push_back({std::move(neighbour.entity), {}, neighbour.count});
    }
  }

  // The leaves: links the answer's facts state come first, branch by branch, then thin branches
  // are filled from the modules; an entity already drawn is not drawn again.
  for (ConceptBranch& branch : map.branches) {
    const auto edges = tally.edges.find(ascii_lowered(branch.entity));
    if (edges == tally.edges.end()) continue;
    std::vector<ConceptLeaf> stated = edges->second.take_links();
    sort_links_by_object(stated);
    place_leaves(stated, drawn, branch.links);
  }
  for (ConceptBranch& branch : map.branches) {
    if (branch.links.size() < 2) fill_from_modules(base, branch.entity, subject_key, drawn, branch.links);
  }
  return map;
}

}  // namespace tolvaran

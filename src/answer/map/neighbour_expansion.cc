/*
 * Finds the entities that share facts with a subject and returns them as branches, strongest
 * first. In each loaded module that knows the subject, its facts are grouped by neighbour and
 * ranked, and the strongest are counted into a tally shared by the modules. That tally goes by
 * name, since entity ids are looked up module by module. The merged groups are then totalled,
 * ordered and cut to the map's limits.
 */
#include "src/answer/map/neighbour_expansion.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>

#include "base/bytes/keyed_hash.h"
#include "base/text/unicode.h"
#include "src/answer/entities/entity_lookup.h"
#include "src/answer/map/concept_links.h"
#include "src/answer/facts/entity_facts.h"
#include "src/answer/map/link_direction.h"
#include "src/modules/row_lookups.h"

namespace tolvaran {
namespace {

// The first two limit how many facts are read for the subject in one module, the third how many
// ranked neighbours are taken from it.
constexpr std::size_t kMaxNeighbourRows = 2000;
constexpr std::size_t kMaxNeighbourIncomingFacts = 96;
constexpr std::size_t kNeighboursPerModule = 16;

struct LabelCount {
  std::uint16_t relation_index;
  bool outgoing;
  std::uint64_t count;
};

struct NeighbourRecord {
  std::uint64_t total = 0;
  std::uint32_t id = 0;
  std::vector<LabelCount> labels;
};

// One record per neighbour of the facts, strongest first (total descending, then id).
std::vector<NeighbourRecord> rank_neighbours(std::vector<EntityFact> facts) {
  // Sorting by neighbour first, then relation and direction, puts equal facts side by side, which
  // the run counting below depends on.
  std::sort(facts.begin(), facts.end(), [](const EntityFact& a, const EntityFact& b) {
    return std::tie(a.other_id, a.relation_index, a.outgoing) < std::tie(b.other_id, b.relation_index, b.outgoing);
  });
  std::vector<NeighbourRecord> records;
  for (std::size_t i = 0; i < facts.size();) {
    NeighbourRecord record{.total = 0, .id = facts[i].other_id, .labels = {}};
    while (i < facts.size() && facts[i].other_id == record.id) {
      // For one neighbour, two outgoing facts of relation 2 and one incoming of relation 5 give
      // labels with counts 2 and 1 and a total of 3.
      std::size_t j = i;
      while (j < facts.size() && facts[j] == facts[i]) ++j;
      record.labels.push_back({facts[i].relation_index, facts[i].outgoing, j - i});
      record.total += j - i;
      i = j;
    }
    records.push_back(std::move(record));
  }
  std::stable_sort(records.begin(), records.end(), [](const NeighbourRecord& a, const NeighbourRecord& b) {
    return a.total != b.total ? a.total > b.total : a.id < b.id;
  });
  return records;
}

std::string relation_label(const ModuleFile& module, const LabelCount& label) {
  std::string text(relation_name_at(module, label.relation_index));
  text += ' ';
  text += label.outgoing ? kOutgoingArrow : kIncomingArrow;
  return text;
}

// Label counts per neighbour name, summed over modules; names compare byte for byte.
class NameTally {
 public:
  // The reference points into a growing vector, so it must not be kept past the next call, which
  // may move the groups.
  LinkTally& labels_of(const std::string& name) {
    const auto [it, inserted] = positions_.try_emplace(name, groups_.size());
    if (inserted) groups_.push_back({name, {}, 0});
    return groups_[it->second].labels;
  }

  struct Group {
    std::string name;
    LinkTally labels;
    // Stays 0 until expand_neighbors sums the labels after the last module.
    std::uint64_t total;
  };
  std::vector<Group>& groups() { return groups_; }

 private:
  std::vector<Group> groups_;
  KeyedTextMap<std::size_t> positions_;
};

void tally_module(const ModuleFile& module, std::string_view subject_key, NameTally& names) {
  const auto subject_id = find_entity_by_surface(module, subject_key);
  if (!subject_id) return;
  const ModuleTable* name_table = module.table(qem::kEntityNameTable);
  const auto records = rank_neighbours(read_entity_facts(module, *subject_id, kMaxNeighbourRows, kMaxNeighbourIncomingFacts));
  // Records skipped for want of a name still use up one of the module's places.
  const std::size_t walked = std::min(records.size(), kNeighboursPerModule);
  for (std::size_t r = 0; r < walked; ++r) {
    const NeighbourRecord& record = records[r];
    if (record.id == qem::kNoEntity || name_table == nullptr) continue;
    const auto row = read_row_bytes(module, *name_table, record.id);
    if (!row || row->empty()) continue;
    const std::string name = utf8_lossy(*row);
    LinkTally& labels = names.labels_of(name);
    // The neighbour itself is the object of its links, so within a group they differ only by
    // relation label. LinkTally also folds mirrored labels together: "IS_A ->" counted 2 and
    // "HAS_KIND <-" counted 1 become one link with count 3.
    for (const LabelCount& label : record.labels) labels.add(relation_label(module, label), name, label.count);
  }
}

}  // namespace

std::vector<ConceptBranch> expand_neighbors(const KnowledgeBase& base, std::string_view subject_key) {
  NameTally names;
  for (const ModuleHandle& module : base.modules) {
    if (module) tally_module(*module, subject_key, names);
  }

  auto& groups = names.groups();
  // Totals have to be taken before take_links below, which empties the tally.
  for (auto& group : groups) group.total = group.labels.total();
  // Group names are unique, so the name settles every tie and the order does not depend on which
  // module came first.
  std::stable_sort(groups.begin(), groups.end(), [](const NameTally::Group& a, const NameTally::Group& b) {
    return a.total != b.total ? a.total > b.total : a.name < b.name;
  });

  std::vector<ConceptBranch> branches;
  for (std::size_t g = 0; g < groups.size() && g < kMaxConceptBranches; ++g) {
    std::vector<ConceptLeaf> links = groups[g].labels.take_links();
    sort_links_by_relation(links);
    // Only the weakest links are dropped; the branch's count still covers them.
    if (links.size() > kMaxConceptLinks) links.resize(kMaxConceptLinks);
    branches.push_back({std::move(groups[g].name), std::move(links), groups[g].total});
  }
  return branches;
}

}  // namespace tolvaran

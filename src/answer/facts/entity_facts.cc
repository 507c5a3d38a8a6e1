/*
 * Collects an entity's facts in two passes: outgoing ones from a contiguous run of fact rows, then
 * incoming ones from the entity's id list. Both caps count rows examined, not facts returned, so
 * skipped rows use them up.
 */
#include "src/answer/facts/entity_facts.h"

#include <algorithm>

#include "src/modules/row_lookups.h"

namespace tolvaran {

std::vector<EntityFact> read_entity_facts(const ModuleFile& module, std::uint32_t entity_id, std::size_t max_outgoing,
                                          std::size_t max_incoming) {
  std::vector<EntityFact> facts;
  // Drops facts with no entity at the far end and facts that join the entity to itself, which
  // would otherwise turn up in both passes.
  const auto joins_other = [entity_id](std::uint32_t other) { return other != qem::kNoEntity && other != entity_id; };

  if (entity_id != qem::kNoEntity) {
    const std::uint64_t first = find_first_fact_of_entity(module, entity_id);
    // The run ends where the next entity's begins. The guard above keeps the id + 1 from wrapping,
    // and the max keeps next - first from underflowing.
    const std::uint64_t next = std::max<std::uint64_t>(first, find_first_fact_of_entity(module, entity_id + 1));
    // With first 10, next 14 and a cap of 3, rows 10 to 12 are read.
    const std::uint64_t end = first + std::min<std::uint64_t>(next - first, max_outgoing);
    for (std::uint64_t fact_id = first; fact_id < end; ++fact_id) {
      const auto row = read_fact_row(module, static_cast<std::uint32_t>(fact_id));
      if (row && joins_other(row->object_id)) {
        facts.push_back({row->object_id, static_cast<std::uint16_t>(row->relation_index), true,
                         static_cast<std::uint32_t>(fact_id)});
      }
    }
  }
  for (const std::uint32_t fact_id : read_id_list(module, entity_id, max_incoming)) {
    const auto row = read_fact_row(module, fact_id);
    if (row && joins_other(row->subject_id)) {
      facts.push_back({row->subject_id, static_cast<std::uint16_t>(row->relation_index), false, fact_id});
    }
  }
  return facts;
}

std::string_view relation_name_at(const ModuleFile& module, std::uint16_t relation_index) {
  if (relation_index == kNoRelationIndex || relation_index >= module.relation_names.size()) return {};
  return module.relation_names[relation_index];
}

}  // namespace tolvaran

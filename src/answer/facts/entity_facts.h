#pragma once
// The facts that join one entity of a module to other entities, in either direction.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/modules/module_file.h"

namespace tolvaran {

struct EntityFact {
  std::uint32_t other_id = 0;            // never 0xFFFFFFFF, never the entity asked about
  std::uint16_t relation_index = 0xFFFF;  // the fact row's relation index; 0xFFFF for none
  bool outgoing = false;                 // the entity asked about is the fact's subject
  std::uint32_t fact_id = 0;             // the fact's row

  friend bool operator==(const EntityFact&, const EntityFact&) = default;
};

inline constexpr std::uint16_t kNoRelationIndex = 0xFFFF;

// Facts whose subject is the entity (at most `max_outgoing` rows of its range in the
// subject-sorted fact table are examined, unreadable ones included), then facts whose object is
// the entity (at most `max_incoming` ids of its id list). Facts without another entity at the
// far end are left out. Never fails.
std::vector<EntityFact> read_entity_facts(const ModuleFile& module, std::uint32_t entity_id, std::size_t max_outgoing,
                                          std::size_t max_incoming);

// The module's relation name at `relation_index`, or empty for 0xFFFF and indexes past the names.
std::string_view relation_name_at(const ModuleFile& module, std::uint16_t relation_index);

}  // namespace tolvaran

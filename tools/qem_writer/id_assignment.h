#pragma once
// Entity ids and fact ids as the file layout fixes them: entity ids follow the entity names in
// byte order, fact ids follow the facts sorted by subject id (stable within a subject).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/error.h"
#include "tools/qem_writer/module_description.h"

namespace tolvaran::writer {

struct IdAssignment {
  std::vector<std::string> entity_names;          // by entity id
  std::map<std::string, std::uint32_t> entity_ids;  // name -> entity id
  std::vector<std::uint32_t> fact_ids;            // by input fact index
  std::vector<std::size_t> fact_order;            // input fact index by fact id
};

// Collects the declared entities and every name that facts and aliases use.
Result<IdAssignment> assign_ids(const ModuleDescription& description);

}  // namespace tolvaran::writer

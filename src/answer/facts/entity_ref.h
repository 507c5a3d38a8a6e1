#pragma once
// References to stored entities that a question names.
#include <cstdint>
#include <string>
#include <vector>

namespace tolvaran {

class ModuleFile;

// One entity in one loaded module.
struct EntityRef {
  std::uint32_t module_index = 0;  // position in KnowledgeBase::modules
  std::uint32_t entity_id = 0;     // row id in that module's entity-name table

  friend bool operator==(const EntityRef&, const EntityRef&) = default;
};

// One accepted run of question tokens and the distinct entities it names, in the order found.
struct EntityMatch {
  std::vector<EntityRef> refs;
  std::uint64_t start = 0;   // index of the first token
  std::uint64_t length = 0;  // number of tokens, 1 to 4
};

// Row `entity_id` of the module's entity-name table as text (invalid UTF-8 replaced by
// U+FFFD); empty for the id 0xFFFFFFFF and for a missing row.
std::string read_entity_name(const ModuleFile& module, std::uint32_t entity_id);

}  // namespace tolvaran

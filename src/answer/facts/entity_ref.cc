/*
 * Reads an entity's name by using its id directly as the row number in the name table, and falls
 * back to an empty string when nothing can be read.
 */
#include "src/answer/facts/entity_ref.h"

#include "base/text/unicode.h"
#include "src/modules/row_lookups.h"

namespace tolvaran {

std::string read_entity_name(const ModuleFile& module, std::uint32_t entity_id) {
  if (entity_id == qem::kNoEntity) return {};
  const ModuleTable* names = module.table(qem::kEntityNameTable);
  if (!names) return {};
  const auto row = read_row_bytes(module, *names, entity_id);
  return row ? utf8_lossy(*row) : std::string();
}

}  // namespace tolvaran

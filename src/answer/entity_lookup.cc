/*
 * Resolves a text to an entity id in one module, trying the entity-name table first and the
 * surface table only when no name row matches, so an entity's own name wins over a surface form.
 */
#include "src/answer/entity_lookup.h"

#include "base/bytes/byte_reader.h"
#include "src/modules/row_lookups.h"

namespace tolvaran {

std::optional<std::uint32_t> find_entity_by_surface(const ModuleFile& module, std::string_view text) {
  if (text.empty()) return std::nullopt;
  if (const ModuleTable* names = module.table(qem::kEntityNameTable)) {
    if (auto row = find_row_by_key(module, *names, text)) return row->first;
  }
  const ModuleTable* surfaces = module.table(qem::kSurfaceTable);
  if (surfaces == nullptr) return std::nullopt;
  const auto row = find_row_by_key(module, *surfaces, text);
  // Surface row: the text, one zero byte, then the entity id as LEB128.
  if (!row || row->second.size() < text.size() + 1) return std::nullopt;
  const std::string& bytes = row->second;
  // For "iron" the id starts at byte 5, past four letters and the zero byte.
  std::size_t pos = text.size() + 1;
  return read_leb128_u32(Bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), pos);
}

}  // namespace tolvaran

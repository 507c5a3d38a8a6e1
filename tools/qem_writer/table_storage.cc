/*
 * Translates between table names and section ids through one fixed list, and supplies the storage
 * settings used by default. Both directions search that list, so a new table needs a single entry
 * to be known by name and by id.
 */
#include "tools/qem_writer/table_storage.h"

#include <array>
#include <utility>

#include "src/modules/module_format.h"

namespace tolvaran::writer {
namespace {

constexpr std::array<std::pair<std::string_view, std::uint16_t>, 9> kTableNames{{
    {"statements", qem::kStatementSection},
    {"facts", qem::kFactSection},
    {"sources", qem::kSourceSection},
    {"entity_names", qem::kEntityNameSection},
    {"surfaces", qem::kSurfaceSection},
    {"id_lists", qem::kIdListSection},
    {"group_keys", qem::kGroupKeySection},
    {"groups", qem::kGroupSection},
    {"summaries", qem::kSummarySection},
}};

}  // namespace

TableStorageMap default_table_storage() {
  const TableStorage raw{.frame = FrameKind::kRaw, .level = std::nullopt, .block_bytes = 512};
  // Tables not listed here have no entry at all, so code that reads the map must handle a missing
  // id.
  return {
      {qem::kStatementSection, raw},
      {qem::kFactSection, raw},
      {qem::kEntityNameSection, raw},
      {qem::kSourceSection, {.frame = FrameKind::kCompressed, .level = 1, .block_bytes = std::nullopt}},
  };
}

std::optional<std::uint16_t> table_section_id(std::string_view name) {
  for (const auto& [table, id] : kTableNames) {
    if (table == name) return id;
  }
  return std::nullopt;
}

std::string_view table_name(std::uint16_t section_id) {
  for (const auto& [table, id] : kTableNames) {
    if (id == section_id) return table;
  }
  // An unknown id gives an empty view, which no entry of the list uses as a name.
  return {};
}

}  // namespace tolvaran::writer

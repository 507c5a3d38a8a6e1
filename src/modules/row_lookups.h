#pragma once
// Row lookups in a module's tables. A row that is missing or cannot be read is absent; no
// lookup reports an error.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "src/modules/module_file.h"

namespace tolvaran {

struct FactRow {
  std::uint32_t subject_id = 0;
  std::uint32_t object_id = qem::kNoEntity;
  float confidence = 0.0f;
  std::uint32_t source_id = qem::kNoSource;
  std::uint8_t evidence = 1;
  std::int16_t relation_index = -1;
};

struct SourceRow {
  std::string title;
  std::string locator;
};

// A row's bytes inside its decoded block, which the view keeps alive: no copy of the row.
struct RowView {
  std::shared_ptr<const StringBlock> block;
  std::string_view bytes;
};

std::optional<RowView> read_row_view(const ModuleFile& module, const ModuleTable& table, std::uint32_t row_id);
// The same row copied out.
std::optional<std::string> read_row_bytes(const ModuleFile& module, const ModuleTable& table, std::uint32_t row_id);
// (row id, the whole row) of the row whose key (bytes up to the first NUL) equals `key`.
std::optional<std::pair<std::uint32_t, std::string>> find_row_by_key(const ModuleFile& module, const ModuleTable& table,
                                                                     std::string_view key);
// The ids of the rows whose key begins with `prefix`, in key order, at most `limit`; none for an
// empty prefix or a table without keys.
std::vector<std::uint32_t> find_rows_by_key_prefix(const ModuleFile& module, const ModuleTable& table,
                                                   std::string_view prefix, std::size_t limit);
std::optional<FactRow> read_fact_row(const ModuleFile& module, std::uint32_t fact_id);
std::optional<SourceRow> read_source_row(const ModuleFile& module, std::uint32_t source_id);
// The first fact id whose subject is at least `entity_id` (fact table sorted by subject).
std::uint32_t find_first_fact_of_entity(const ModuleFile& module, std::uint32_t entity_id);
// Ids of the facts whose object is `entity_id`, at most `limit`.
std::vector<std::uint32_t> read_id_list(const ModuleFile& module, std::uint32_t entity_id, std::size_t limit);
// A source locator as a web address (http or https, no white space inside), else empty.
std::string clean_stored_text(std::string_view text);

}  // namespace tolvaran

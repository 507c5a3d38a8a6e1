#pragma once
// The rows of the string tables and the relations document, built from the description.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/error.h"
#include "tools/qem_writer/fact_block.h"
#include "tools/qem_writer/id_assignment.h"
#include "tools/qem_writer/module_description.h"

namespace tolvaran::writer {

using Row = std::vector<std::uint8_t>;

// The stored confidence byte of a confidence from 0 to 1: round(confidence x 255), halves away
// from zero (0.1 -> 26, 0.5 -> 128).
std::uint8_t confidence_byte(double confidence);

// Fact table rows in fact id order: names resolved to ids, confidence scaled to a byte.
Result<std::vector<FactRecord>> resolve_facts(const ModuleDescription& description, const IdAssignment& ids);

// Section 2: {"names": [...], "surfaces": [[...], ...]}.
std::string relations_document(std::span<const RelationDescription> relations);

// Section 7, by source id: LEB128 source id, a zero byte, title, NUL, locator.
Result<std::vector<Row>> source_rows(std::span<const SourceDescription> sources);

// Section 8, by entity id: the names.
std::vector<Row> entity_name_rows(const IdAssignment& ids);

// Section 9, sorted: surface text, NUL, LEB128 entity id. A surface given twice is refused.
Result<std::vector<Row>> surface_rows(const ModuleDescription& description, const IdAssignment& ids);

// Section 10, by entity id: ascending ids of the facts whose object is the entity, as LEB128
// differences. `facts` are in fact id order.
std::vector<Row> id_list_rows(std::span<const FactRecord> facts, std::size_t entity_count);

// Sections 12 (sorted: zero-padded fact id, NUL, LEB128 group id) and 13 (by group id: text,
// NUL, LEB128 member fact ids).
struct GroupRows {
  std::vector<Row> keys;
  std::vector<Row> groups;
};
Result<GroupRows> group_rows(const ModuleDescription& description, const IdAssignment& ids);

// Section 14, sorted: key, NUL, JSON document. A key given twice is refused.
Result<std::vector<Row>> summary_rows(std::span<const SummaryDescription> summaries);

}  // namespace tolvaran::writer

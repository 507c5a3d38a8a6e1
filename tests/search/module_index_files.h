#pragma once
// Module search indexes made with the index kit: documents of the module index schema, laid
// into a section 11 of a hand-made module file or written as an index folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "src/search/module_index_schema.h"
#include "tests/search/hand_module.h"
#include "tools/engine_kit/index/index_kit.h"

namespace tolvaran::testing {

// One document: its statement text and fact id; the other fields may stay empty.
struct IndexedFact {
  std::string statement;
  std::uint64_t fact_id = 0;
  std::string subject;
  std::string object;
  std::string relation;
};

inline orvalin::kit::IndexInput module_index_input(const std::vector<std::vector<IndexedFact>>& segments) {
  orvalin::kit::IndexInput input;
  input.schema = canonical_module_index_schema();
  for (const auto& facts : segments) {
    orvalin::kit::SegmentInput& segment = input.segments.emplace_back();
    for (const IndexedFact& fact : facts) {
      orvalin::kit::Document& doc = segment.documents.emplace_back();
      doc.add_text(kStatementField, fact.statement);
      if (!fact.subject.empty()) doc.add_text(kSubjectField, fact.subject);
      if (!fact.object.empty()) doc.add_text(kObjectField, fact.object);
      if (!fact.relation.empty()) doc.add_text(kRelationField, fact.relation);
      doc.add_text(kKindField, "fact");
      doc.add_u64(kFactIdField, fact.fact_id);
    }
  }
  return input;
}

inline orvalin::kit::IndexFiles module_index_files(const orvalin::kit::IndexInput& input) {
  auto files = orvalin::kit::build_index_files(input);
  if (!files) ADD_FAILURE() << files.error();
  return files ? *files : orvalin::kit::IndexFiles{};
}

// The files as a QEIX table, in their order.
inline HandTable index_table(const orvalin::kit::IndexFiles& files) {
  HandTable table;
  for (const orvalin::kit::IndexFile& file : files.files) {
    table.entries.push_back({file.name, table.payload.size(), file.bytes.size()});
    table.payload.insert(table.payload.end(), file.bytes.begin(), file.bytes.end());
  }
  return table;
}

inline std::vector<std::uint8_t> module_with_index(const orvalin::kit::IndexFiles& files) {
  return HandModule{.section = index_table(files).bytes()}.bytes();
}

// A module file that carries no index (its only section is not section 11).
inline std::vector<std::uint8_t> module_without_index() {
  return HandModule{.section_id = 10, .section = text_bytes("nothing")}.bytes();
}

}  // namespace tolvaran::testing

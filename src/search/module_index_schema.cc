/*
 * Defines the field layout that searches rely on, the analyzer for entity names, and the test that
 * recognises an index with an older layout. The schema built here and the field constants in the
 * header describe the same layout and must change together.
 */
#include "src/search/module_index_schema.h"

#include <array>

#include "engine/tokenizer/lower_caser_filter.h"
#include "engine/tokenizer/simple_tokenizer.h"

namespace tolvaran {
namespace {

using orvalin::FieldEntry;
using orvalin::FieldType;
using orvalin::RecordOption;

FieldEntry text_entry(const char* name, const char* tokenizer, RecordOption record, bool fieldnorms) {
  orvalin::TextOptions options;
  options.indexing = orvalin::TextFieldIndexing{record, fieldnorms, orvalin::TokenizerName(tokenizer)};
  return {name, FieldType::str(std::move(options))};
}

}  // namespace

orvalin::SchemaHandle canonical_module_index_schema() {
  orvalin::NumericOptions fast;
  fast.fast = true;
  // Fields are numbered in the order they are added, so this order must match kStatementField (0)
  // to kFactIdField (6). Swapping two lines would make searches address the wrong field.
  orvalin::SchemaBuilder builder;
  // The names are distinct, so no entry is refused.
  (void)builder.add_field(text_entry("statement", "default", RecordOption::WithFreqs, true));
  (void)builder.add_field(text_entry("subject", kEntityAnalyzerName, RecordOption::Basic, true));
  (void)builder.add_field(text_entry("object", kEntityAnalyzerName, RecordOption::Basic, true));
  (void)builder.add_field(text_entry("relation", "raw", RecordOption::Basic, false));
  (void)builder.add_field(text_entry("kind", "raw", RecordOption::Basic, false));
  (void)builder.add_field(text_entry("topic", kEntityAnalyzerName, RecordOption::Basic, false));
  (void)builder.add_field({"fact_id", FieldType::u64(fast)});
  return builder.build();
}

std::unique_ptr<orvalin::Tokenizer> make_entity_analyzer() {
  // The tokenizer splits first and the filter lower-cases each token: "Type-3 Receptor" gives
  // "type", "3" and "receptor".
  return std::make_unique<orvalin::LowerCaserFilter>(std::make_unique<orvalin::SimpleTokenizer>());
}

// Compares names and the fast flag of "fact_id" only; field numbers and analyzers are not looked
// at.
bool is_old_module_index_schema(const orvalin::Schema& schema) {
  if (schema.get_field("module_id")) return true;
  const auto fact_id = schema.get_field("fact_id");
  // The test for a missing field comes first because the second half dereferences it.
  if (!fact_id || !orvalin::field_is_fast(schema.get_field_entry(*fact_id).field_type)) return true;
  constexpr std::array<const char*, 6> kTextFields = {"statement", "subject", "object", "relation", "kind", "topic"};
  for (const char* name : kTextFields) {
    if (!schema.get_field(name)) return true;
  }
  return false;
}

}  // namespace tolvaran

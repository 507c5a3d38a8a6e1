/*
 * Builds one fixed schema. Fields are numbered in the order they are added, and that order must
 * match the field constants in the header, so a new field belongs at the end, together with a
 * constant of its own.
 */
#include "tools/engine_kit/index/module_index_schema.h"

namespace orvalin::kit {
namespace {

// Sets the indexing part alone; the other text options keep their defaults.
FieldEntry text_entry(const char* name, const char* tokenizer, RecordOption record, bool fieldnorms) {
  TextOptions options;
  options.indexing = TextFieldIndexing{record, fieldnorms, TokenizerName(tokenizer)};
  return {name, FieldType::str(std::move(options))};
}

}  // namespace

SchemaHandle module_index_schema() {
  // Options other than fast stay at their defaults.
  NumericOptions fast;
  fast.fast = true;
  SchemaBuilder builder;
  // The names are distinct, so no entry is refused.
  (void)builder.add_field(text_entry("statement", "default", RecordOption::WithFreqs, true));
  (void)builder.add_field(text_entry("subject", "qea_entity", RecordOption::Basic, true));
  (void)builder.add_field(text_entry("object", "qea_entity", RecordOption::Basic, true));
  (void)builder.add_field(text_entry("relation", "raw", RecordOption::Basic, false));
  (void)builder.add_field(text_entry("kind", "raw", RecordOption::Basic, false));
  (void)builder.add_field(text_entry("topic", "qea_entity", RecordOption::Basic, false));
  (void)builder.add_field({"fact_id", FieldType::u64(fast)});
  return builder.build();
}

}  // namespace orvalin::kit

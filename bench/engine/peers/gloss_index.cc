/*
 * Builds a two-field schema, stemmed gloss text with frequencies and a fast 64-bit id, and writes
 * all documents as one segment in the order given. The folder is checked before anything is built,
 * and writer errors come back with its path in front.
 */
#include <fmt/format.h>

#include "bench/engine/peers/engine_arm.h"
#include "tools/engine_kit/index/index_kit.h"

namespace tolvaran::bench {

Result<void> write_gloss_index(const std::vector<GlossDocument>& documents, const std::filesystem::path& folder) {
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) {
    return fail(fmt::format("{}: not a folder", folder.string()));
  }
  // is_empty returns false when it fails, so a folder that cannot be read is refused here too,
  // with the same message.
  if (!std::filesystem::is_empty(folder, error) || error) {
    return fail(fmt::format("{}: the index folder must be empty", folder.string()));
  }
  orvalin::SchemaBuilder builder;
  orvalin::TextOptions text;
  text.indexing = orvalin::TextFieldIndexing{orvalin::RecordOption::WithFreqs, true, orvalin::TokenizerName("en_stem")};
  const auto gloss = builder.add_field({"gloss", orvalin::FieldType::str(std::move(text))});
  orvalin::NumericOptions fast;
  fast.fast = true;
  const auto id = builder.add_field({"id", orvalin::FieldType::u64(fast)});
  // Both handles are dereferenced for each document below, so this check has to come first.
  if (!gloss || !id) return fail("the gloss index schema names a field twice");

  orvalin::kit::IndexInput input;
  input.schema = builder.build();
  orvalin::kit::SegmentInput segment;
  segment.documents.reserve(documents.size());
  for (const GlossDocument& document : documents) {
    segment.documents.push_back(orvalin::kit::Document().add_text(*gloss, document.gloss).add_u64(*id, document.id));
  }
  input.segments.push_back(std::move(segment));
  if (auto written = orvalin::kit::write_index_folder(folder, input); !written) {
    return fail(fmt::format("{}: {}", folder.string(), written.error()));
  }
  return {};
}

}  // namespace tolvaran::bench

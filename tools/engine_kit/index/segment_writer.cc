/*
 * Builds one segment in memory: it checks the input, feeds the documents to three writers in step,
 * and turns their output into named files with footers. The checks run first because the writers
 * expect values that already fit their fields. The loop order sets the doc ids, so all writers
 * must see the same documents in the same order. Deletion removes nothing here: a deleted doc is
 * still indexed, stored and counted in max_doc, and is marked only in the metadata and the alive
 * bitset.
 */
#include "tools/engine_kit/index/segment_writer.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "tools/engine_kit/index/alive_bitset_writer.h"
#include "tools/engine_kit/index/fast_field_writer.h"
#include "tools/engine_kit/index/inverted_index_writer.h"
#include "tools/engine_kit/index/stored_documents.h"
#include "tools/engine_kit/storage/index_file_kit.h"

namespace orvalin::kit {
namespace {

// The kind of value (its index in DocValue) that fields of each type hold; none for the types
// the kit does not fill.
std::optional<std::size_t> value_kind_of(FieldTypeTag tag) {
  // These numbers are compared with the variant's index(), so they must follow any change in the
  // order of its alternatives.
  switch (tag) {
    case FieldTypeTag::Str: return 0;
    case FieldTypeTag::U64: return 1;
    case FieldTypeTag::I64: return 2;
    case FieldTypeTag::F64: return 3;
    case FieldTypeTag::Bool: return 4;
    case FieldTypeTag::Date: return 5;
    case FieldTypeTag::Bytes: return 6;
    default: return std::nullopt;
  }
}

std::expected<void, std::string> check_document(const Schema& schema, const Document& document) {
  for (const DocFieldValue& value : document.values()) {
    // Comes before the entry lookup, which needs a valid number: with 7 fields, 6 is the last one
    // accepted.
    if (value.field >= schema.num_fields()) {
      return std::unexpected(
          fmt::format("field number {} is not in the schema, which has {} fields", value.field, schema.num_fields()));
    }
    const FieldEntry& entry = schema.get_field_entry(value.field);
    const auto kind = value_kind_of(entry.field_type.tag());
    // A schema may contain such a field as long as no document gives it a value.
    if (!kind) {
      return std::unexpected(fmt::format("field '{}' is of type {}, whose values the index kit does not write",
                                         entry.name, field_type_schema_name(entry.field_type.tag())));
    }
    // Kinds must match exactly and nothing is converted: a signed value, index 2, is refused for a
    // U64 field, which wants index 1, even if the number would fit.
    if (*kind != value.value.index()) {
      return std::unexpected(fmt::format("field '{}' is of type {} and cannot hold a {} value", entry.name,
                                         field_type_schema_name(entry.field_type.tag()),
                                         doc_value_kind_name(value.value)));
    }
  }
  return {};
}

}  // namespace

std::expected<SegmentFiles, std::string> build_segment(const Schema& schema, const TokenizerManager& tokenizers,
                                                       const IndexSettings& settings, const SegmentId& id,
                                                       const SegmentInput& input) {
  // Doc ids and max_doc are 32 bits wide, so the cast below would cut off a larger count.
  if (input.documents.size() > std::numeric_limits<std::uint32_t>::max()) {
    return std::unexpected(fmt::format("{} documents do not fit one segment", input.documents.size()));
  }
  const auto max_doc = static_cast<std::uint32_t>(input.documents.size());
  for (std::size_t doc = 0; doc < input.documents.size(); ++doc) {
    if (auto checked = check_document(schema, input.documents[doc]); !checked) {
      return std::unexpected(fmt::format("document {}: {}", doc, checked.error()));
    }
  }
  std::vector<std::uint32_t> deleted = input.deleted_docs;
  // unique drops only neighbouring repeats, so the list has to be sorted first. Sorting also puts
  // the largest id last, which is why testing that one id is enough: 5, 2, 5 becomes 2, 5 and
  // needs at least 6 documents. In a segment without documents, any deletion is refused.
  std::ranges::sort(deleted);
  deleted.erase(std::unique(deleted.begin(), deleted.end()), deleted.end());
  if (!deleted.empty() && deleted.back() >= max_doc) {
    return std::unexpected(
        fmt::format("deleted doc {} is not below the segment's {} documents", deleted.back(), max_doc));
  }

  InvertedIndexWriter inverted(schema, tokenizers);
  FastFieldWriter fast(schema, tokenizers);
  // A block size of 0 is raised to 1.
  StoredDocumentsWriter store(schema, std::max<std::uint64_t>(settings.docstore_blocksize, 1));
  for (std::size_t doc = 0; doc < input.documents.size(); ++doc) {
    const Document& document = input.documents[doc];
    auto indexed = inverted.add_document(document);
    // The second writer gets the document only if the first one took it, so the error reported is
    // the first that occurred.
    if (indexed) indexed = fast.add_document(document);
    if (!indexed) return std::unexpected(fmt::format("document {}: {}", doc, indexed.error()));
    store.add_document(document);
  }
  auto inverted_files = inverted.finish();
  if (!inverted_files) return std::unexpected(inverted_files.error());
  auto fast_file = fast.finish();
  if (!fast_file) return std::unexpected(fast_file.error());

  SegmentFiles out;
  out.meta = InnerSegmentMeta{.segment_id = id, .max_doc = max_doc, .deletes = std::nullopt};
  if (!deleted.empty()) {
    // Counted after repeats are dropped, so it agrees with the list given to the alive bitset.
    out.meta.deletes = DeleteMeta{static_cast<std::uint32_t>(deleted.size()), input.delete_opstamp};
  }
  // File names come from the engine's own naming, which wants a registered record.
  const SegmentMeta named = register_segment_meta(*SegmentMetaInventory::create(), out.meta);
  // All bodies pass through here, so each file gets its footer and a name that matches the
  // metadata.
  const auto add = [&](SegmentFileKind kind, const std::vector<std::uint8_t>& body) {
    out.files.push_back({segment_file_name(named, kind).string(), with_footer(body)});
  };
  // These six files are written even for a segment without documents.
  add(SegmentFileKind::Terms, inverted_files->terms);
  add(SegmentFileKind::Postings, inverted_files->postings);
  add(SegmentFileKind::Positions, inverted_files->positions);
  add(SegmentFileKind::FieldNorms, inverted_files->fieldnorms);
  add(SegmentFileKind::FastFields, *fast_file);
  add(SegmentFileKind::Store, store.finish());
  // Depends on the same condition as the metadata's deletes entry; the two must agree, or the
  // metadata would announce a file that is not there.
  if (!deleted.empty()) add(SegmentFileKind::Delete, write_alive_bitset(max_doc, deleted));
  return out;
}

}  // namespace orvalin::kit

/*
 * Turns the engine's schema, settings and segment metadata into the JSON text of the meta file. A
 * field's typed options become a JSON object through the options_of overload that the visit picks
 * for their type, and that object is handed on as text to a builder, which also takes the
 * segments, settings, opstamp and payload and returns the finished text. Segments and fields are
 * passed in the order given, which matters for fields because other code addresses them by number.
 */
#include "tools/engine_kit/index/meta_text.h"

#include <nlohmann/json.hpp>

#include "tools/engine_kit/schema/meta_json_builder.h"

namespace orvalin::kit {
namespace {

using Json = nlohmann::ordered_json;

// The names the schema reader knows, in enum order.
constexpr const char* kRecordNames[] = {"basic", "freq", "position"};
constexpr const char* kPrecisionNames[] = {"seconds", "milliseconds", "microseconds", "nanoseconds"};

Json indexing_json(const std::optional<TextFieldIndexing>& indexing) {
  // A field that is not indexed is written as an explicit null, not as a missing key.
  if (!indexing) return nullptr;
  // The enum's integer value picks the name, with 1 giving "freq", so the table and the enum must
  // change together.
  return Json{{"record", kRecordNames[static_cast<int>(indexing->record)]},
              {"fieldnorms", indexing->fieldnorms},
              {"tokenizer", indexing->tokenizer.name}};
}

// Takes one of two shapes: an object naming the tokenizer when there is one, otherwise a plain
// true or false.
Json fast_json(const FastFieldTextOptions& fast) {
  if (const auto* tokenizer = std::get_if<FastFieldEnabledWithTokenizer>(&fast.value)) {
    return Json{{"with_tokenizer", tokenizer->with_tokenizer.name}};
  }
  return fast.is_enabled();
}

// The ordered JSON type keeps keys in the order listed here and in the other overloads, so equal
// options give equal text.
Json options_of(const TextOptions& o) {
  return Json{{"indexing", indexing_json(o.indexing)}, {"stored", o.stored}, {"fast", fast_json(o.fast)},
              {"coerce", o.coerce}};
}
Json options_of(const NumericOptions& o) {
  return Json{{"indexed", o.indexed}, {"fieldnorms", o.fieldnorms}, {"fast", o.fast}, {"stored", o.stored},
              {"coerce", o.coerce}};
}
Json options_of(const DateOptions& o) {
  return Json{{"indexed", o.indexed}, {"fieldnorms", o.fieldnorms}, {"fast", o.fast}, {"stored", o.stored},
              {"precision", kPrecisionNames[static_cast<int>(o.precision)]}};
}
Json options_of(const FacetOptions& o) { return Json{{"stored", o.stored}}; }
Json options_of(const BytesOptions& o) {
  return Json{{"indexed", o.indexed}, {"fieldnorms", o.fieldnorms}, {"fast", o.fast}, {"stored", o.stored}};
}
Json options_of(const JsonObjectOptions& o) {
  return Json{{"stored", o.stored}, {"indexing", indexing_json(o.indexing)}, {"fast", fast_json(o.fast)},
              {"expand_dots_enabled", o.expand_dots_enabled}};
}
Json options_of(const IpAddrOptions& o) {
  return Json{{"fast", o.fast}, {"stored", o.stored}, {"indexed", o.indexed}, {"fieldnorms", o.fieldnorms}};
}

}  // namespace

// Each type that the options variant can hold needs an options_of overload, or this does not
// compile.
std::string field_options_json(const FieldType& type) {
  return std::visit([](const auto& options) { return options_of(options).dump(); }, type.options());
}

std::string index_meta_text(const Schema& schema, const std::vector<InnerSegmentMeta>& segments,
                            const IndexSettings& settings, std::uint64_t opstamp,
                            const std::optional<std::string>& payload) {
  MetaJsonBuilder builder;
  for (const InnerSegmentMeta& segment : segments) {
    // Deletes start out unset and are filled in below only for a segment that has deletions.
    MetaSegment entry{.segment_id = segment.segment_id.uuid_string(), .max_doc = segment.max_doc, .deletes = {}};
    if (segment.deletes) {
      entry.deletes = MetaSegment::Deletes{segment.deletes->num_deleted_docs, segment.deletes->opstamp};
    }
    builder.add_segment(std::move(entry));
  }
  for (const FieldEntry& field : schema.fields()) {
    builder.add_field(field.name, std::string(field_type_schema_name(field.field_type.tag())),
                      field_options_json(field.field_type));
  }
  builder.settings(MetaSettings{.docstore_compression = std::string(docstore_compressor_name(settings.docstore_compression)),
                                .docstore_compress_dedicated_thread = settings.docstore_compress_dedicated_thread,
                                .docstore_blocksize = settings.docstore_blocksize});
  builder.opstamp(opstamp);
  // An absent payload is not passed on at all, while one that is present but empty still is.
  if (payload) builder.payload(*payload);
  return builder.object_form();
}

}  // namespace orvalin::kit

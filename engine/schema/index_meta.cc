#include "engine/schema/index_meta.h"

#include <fmt/format.h>

#include "base/text/unicode.h"
#include "engine/json/json_parser.h"
#include "engine/json/json_read.h"
#include "engine/schema/schema_reader.h"
#include "engine/storage/debug_text.h"

namespace orvalin {

using json::JsonResult;
using json::JsonValue;
using json::Presence;
using json::RecordField;
using json::RecordShape;

namespace {

constexpr Presence kOptional = Presence::Optional;
constexpr Presence kRequired = Presence::Required;

// The array form lists segments before index_settings; payload and deletes may be left out of
// an object but not of an array.
constexpr RecordField kIndexMetaFields[] = {
    {"segments", kRequired, kRequired}, {"index_settings", kOptional, kOptional}, {"schema", kRequired, kRequired},
    {"opstamp", kRequired, kRequired},  {"payload", kOptional, kRequired},
};
constexpr RecordField kSegmentFields[] = {
    {"segment_id", kRequired, kRequired},
    {"max_doc", kRequired, kRequired},
    {"deletes", kOptional, kRequired},
};
constexpr RecordField kDeleteFields[] = {
    {"num_deleted_docs", kRequired, kRequired},
    {"opstamp", kRequired, kRequired},
};
constexpr RecordField kSettingsFields[] = {
    {"docstore_compression", kOptional, kOptional},
    {"docstore_compress_dedicated_thread", kOptional, kOptional},
    {"docstore_blocksize", kOptional, kOptional},
};

template <class T, class U>
JsonResult<void> assign(JsonResult<T> read, U& target) {
  if (!read) return std::unexpected(read.error());
  target = std::move(*read);
  return {};
}

JsonResult<DocStoreCompressor> read_compressor(const JsonValue& value) {
  auto name = json::read_string(value);
  if (!name) return std::unexpected(name.error());
  if (*name == "lz4") return DocStoreCompressor::Lz4;
  if (*name == "none") return DocStoreCompressor::Uncompressed;
  if (name->size() >= 4 && name->starts_with("zstd")) {
    return std::unexpected(json::data_error(
        "unsupported variant `zstd`, please enable Orvalin's `zstd-compression` feature", value.begin));
  }
  return std::unexpected(
      json::data_error(fmt::format("unknown variant `{}`, expected `none` or `lz4`", *name), value.begin));
}

JsonResult<IndexSettings> read_settings(const JsonValue& value) {
  IndexSettings settings;
  auto r = json::read_record(value, RecordShape{"IndexSettings", kSettingsFields},
                             [&](std::size_t field, const JsonValue& v) -> JsonResult<void> {
                               switch (field) {
                                 case 0: return assign(read_compressor(v), settings.docstore_compression);
                                 case 1: return assign(json::read_bool(v), settings.docstore_compress_dedicated_thread);
                                 default: return assign(json::read_usize(v), settings.docstore_blocksize);
                               }
                             });
  if (!r) return std::unexpected(r.error());
  return settings;
}

JsonResult<SegmentId> read_segment_id(const JsonValue& value) {
  if (!value.is_string()) return std::unexpected(json::invalid_type(value, "a formatted UUID string"));
  auto id = SegmentId::parse(value.text);
  if (!id) return std::unexpected(json::data_error("UUID parsing failed: " + id.error(), value.begin));
  return *id;
}

JsonResult<std::optional<DeleteMeta>> read_deletes(const JsonValue& value) {
  if (value.is_null()) return std::optional<DeleteMeta>();
  DeleteMeta deletes;
  auto r = json::read_record(value, RecordShape{"DeleteMeta", kDeleteFields},
                             [&](std::size_t field, const JsonValue& v) -> JsonResult<void> {
                               if (field == 0) return assign(json::read_u32(v), deletes.num_deleted_docs);
                               return assign(json::read_u64(v), deletes.opstamp);
                             });
  if (!r) return std::unexpected(r.error());
  return std::optional<DeleteMeta>(deletes);
}

JsonResult<InnerSegmentMeta> read_segment(const JsonValue& value) {
  InnerSegmentMeta segment;
  auto r = json::read_record(value, RecordShape{"InnerSegmentMeta", kSegmentFields},
                             [&](std::size_t field, const JsonValue& v) -> JsonResult<void> {
                               switch (field) {
                                 case 0: return assign(read_segment_id(v), segment.segment_id);
                                 case 1: return assign(json::read_u32(v), segment.max_doc);
                                 default: return assign(read_deletes(v), segment.deletes);
                               }
                             });
  if (!r) return std::unexpected(r.error());
  return segment;
}

JsonResult<std::vector<InnerSegmentMeta>> read_segments(const JsonValue& value) {
  auto elements = json::read_sequence(value);
  if (!elements) return std::unexpected(elements.error());
  std::vector<InnerSegmentMeta> segments;
  segments.reserve(elements->size());
  for (const JsonValue& element : *elements) {
    auto segment = read_segment(element);
    if (!segment) return std::unexpected(segment.error());
    segments.push_back(std::move(*segment));
  }
  return segments;
}

JsonResult<std::optional<std::string>> read_payload(const JsonValue& value) {
  if (value.is_null()) return std::optional<std::string>();
  auto text = json::read_string(value);
  if (!text) return std::unexpected(text.error());
  return std::optional<std::string>(std::move(*text));
}

std::string json_error_debug(const json::JsonError& error) {
  return fmt::format("Error({}, line: {}, column: {})", debug_quoted(error.message), error.line, error.column);
}

}  // namespace

std::string_view docstore_compressor_name(DocStoreCompressor compressor) {
  return compressor == DocStoreCompressor::Lz4 ? "lz4" : "none";
}

JsonResult<UntrackedIndexMeta> parse_untracked_index_meta(std::string_view text) {
  auto document = json::parse_json(text);
  if (!document) return std::unexpected(document.error());
  UntrackedIndexMeta meta;
  auto r = json::read_record(*document, RecordShape{"UntrackedIndexMeta", kIndexMetaFields},
                             [&](std::size_t field, const JsonValue& v) -> JsonResult<void> {
                               switch (field) {
                                 case 0: return assign(read_segments(v), meta.segments);
                                 case 1: return assign(read_settings(v), meta.index_settings);
                                 case 2: return assign(deserialize_schema(v), meta.schema);
                                 case 3: return assign(json::read_u64(v), meta.opstamp);
                                 default: return assign(read_payload(v), meta.payload);
                               }
                             });
  if (!r) return std::unexpected(r.error());
  return meta;
}

EngineResult<IndexMeta> load_index_meta(std::span<const std::uint8_t> bytes, SegmentMetaInventory& inventory) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!tolvaran::is_valid_utf8(text)) {
    return engine_failure(EngineError::data_corruption("Meta file does not contain valid utf8 file.", Path(kMetaFileName)));
  }
  auto untracked = parse_untracked_index_meta(text);
  if (!untracked) {
    return engine_failure(EngineError::data_corruption(
        fmt::format("Meta file cannot be deserialized. {}. Content: {}", json_error_debug(untracked.error()),
                    debug_quoted(text)),
        Path(kMetaFileName)));
  }
  IndexMeta meta;
  meta.index_settings = untracked->index_settings;
  meta.schema = std::move(untracked->schema);
  meta.opstamp = untracked->opstamp;
  meta.payload = std::move(untracked->payload);
  meta.segments.reserve(untracked->segments.size());
  for (InnerSegmentMeta& segment : untracked->segments) meta.segments.push_back(inventory.register_meta(std::move(segment)));
  return meta;
}

EngineResult<IndexMeta> read_index_meta(const Directory& directory, SegmentMetaInventory& inventory) {
  auto bytes = directory.atomic_read(Path(kMetaFileName));
  if (!bytes) return engine_failure(EngineError(std::move(bytes.error())));
  return load_index_meta(*bytes, inventory);
}

}  // namespace orvalin

/*
 * Loads the index metadata in stages. read_index_meta fetches the bytes through the directory,
 * load_index_meta checks and parses them, and parse_untracked_index_meta builds a plain record
 * with the help of the small readers above it. Only when that record is complete are its segments
 * registered in the inventory and the IndexMeta put together. JSON errors become data corruption
 * errors that name the file, while read errors from the directory pass through.
 */
#include "engine/schema/index_meta.h"

#include <fmt/format.h>

#include "base/text/unicode.h"
#include "engine/json/json_parser.h"
#include "engine/json/json_read.h"
#include "engine/schema/schema_reader.h"
#include "engine/storage/debug_text.h"

namespace orvalin {

using json::assign;
using json::JsonResult;
using json::JsonValue;
using json::kOptional;
using json::kRequired;
using json::RecordField;
using json::RecordShape;

namespace {


// The array form lists segments before index_settings; payload and deletes may be left out of
// an object but not of an array.
constexpr RecordField kIndexMetaFields[] = {
    {"segments", kRequired, kRequired}, {"index_settings", kOptional, kOptional}, {"schema", kRequired, kRequired},
    {"opstamp", kRequired, kRequired},  {"payload", kOptional, kRequired},
};
// In the array form a segment without deletes still needs its third value, as in [id, 100, null].
constexpr RecordField kSegmentFields[] = {
    {"segment_id", kRequired, kRequired},
    {"max_doc", kRequired, kRequired},
    {"deletes", kOptional, kRequired},
};
constexpr RecordField kDeleteFields[] = {
    {"num_deleted_docs", kRequired, kRequired},
    {"opstamp", kRequired, kRequired},
};
// Every setting is optional in both forms; the defaults are the initializers in IndexSettings,
// namely Lz4, a dedicated thread and a block size of 16384.
constexpr RecordField kSettingsFields[] = {
    {"docstore_compression", kOptional, kOptional},
    {"docstore_compress_dedicated_thread", kOptional, kOptional},
    {"docstore_blocksize", kOptional, kOptional},
};

// Names are matched exactly, so "LZ4" is an unknown variant.
JsonResult<DocStoreCompressor> read_compressor(const JsonValue& value) {
  auto name = json::read_string(value);
  if (!name) return std::unexpected(name.error());
  if (*name == "lz4") return DocStoreCompressor::Lz4;
  if (*name == "none") return DocStoreCompressor::Uncompressed;
  // Matching the prefix also catches names with something after it, such as "zstd(level=3)", so
  // they get the message about the missing feature rather than the one about an unknown variant.
  if (name->size() >= 4 && name->starts_with("zstd")) {
    return std::unexpected(json::data_error(
        "unsupported variant `zstd`, please enable Orvalin's `zstd-compression` feature", value.begin));
  }
  return std::unexpected(
      json::data_error(fmt::format("unknown variant `{}`, expected `none` or `lz4`", *name), value.begin));
}

JsonResult<IndexSettings> read_settings(const JsonValue& value) {
  return json::read_record_as<IndexSettings>(
      value, RecordShape{"IndexSettings", kSettingsFields},
      [](IndexSettings& settings, std::size_t field, const JsonValue& v) -> JsonResult<void> {
        switch (field) {
          case 0: return assign(read_compressor(v), settings.docstore_compression);
          case 1: return assign(json::read_bool(v), settings.docstore_compress_dedicated_thread);
          default: return assign(json::read_usize(v), settings.docstore_blocksize);
        }
      });
}

// The type is checked first so that a number or a null is reported as a type error, and only a
// string that does not parse is reported as a bad UUID.
JsonResult<SegmentId> read_segment_id(const JsonValue& value) {
  if (!value.is_string()) return std::unexpected(json::invalid_type(value, "a formatted UUID string"));
  auto id = SegmentId::parse(value.text);
  if (!id) return std::unexpected(json::data_error("UUID parsing failed: " + id.error(), value.begin));
  return *id;
}

JsonResult<DeleteMeta> read_delete_meta(const JsonValue& value) {
  return json::read_record_as<DeleteMeta>(
      value, RecordShape{"DeleteMeta", kDeleteFields},
      [](DeleteMeta& deletes, std::size_t field, const JsonValue& v) -> JsonResult<void> {
        if (field == 0) return assign(json::read_u32(v), deletes.num_deleted_docs);
        return assign(json::read_u64(v), deletes.opstamp);
      });
}

// A null means that the segment has no deletes, which differs from a record with num_deleted_docs
// of 0: that one still carries an opstamp.
JsonResult<std::optional<DeleteMeta>> read_deletes(const JsonValue& value) {
  return json::read_nullable(value, read_delete_meta);
}

JsonResult<InnerSegmentMeta> read_segment(const JsonValue& value) {
  return json::read_record_as<InnerSegmentMeta>(
      value, RecordShape{"InnerSegmentMeta", kSegmentFields},
      [](InnerSegmentMeta& segment, std::size_t field, const JsonValue& v) -> JsonResult<void> {
        switch (field) {
          case 0: return assign(read_segment_id(v), segment.segment_id);
          case 1: return assign(json::read_u32(v), segment.max_doc);
          default: return assign(read_deletes(v), segment.deletes);
        }
      });
}

// Keeps the order of the file, which IndexMeta passes on. One bad segment fails the whole list, so
// no partial list gets out; an empty list is accepted.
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
  return json::read_nullable(value, json::read_string);
}

std::string json_error_debug(const json::JsonError& error) {
  return fmt::format("Error({}, line: {}, column: {})", debug_quoted(error.message), error.line, error.column);
}

}  // namespace

// Any value other than Lz4 gives "none".
std::string_view docstore_compressor_name(DocStoreCompressor compressor) {
  return compressor == DocStoreCompressor::Lz4 ? "lz4" : "none";
}

// Works on text alone and touches no inventory, so a caller can inspect the metadata without
// registering segments. The case numbers follow the rows of kIndexMetaFields.
JsonResult<UntrackedIndexMeta> parse_untracked_index_meta(std::string_view text) {
  auto document = json::parse_json(text);
  if (!document) return std::unexpected(document.error());
  return json::read_record_as<UntrackedIndexMeta>(
      *document, RecordShape{"UntrackedIndexMeta", kIndexMetaFields},
      [](UntrackedIndexMeta& meta, std::size_t field, const JsonValue& v) -> JsonResult<void> {
        switch (field) {
          case 0: return assign(read_segments(v), meta.segments);
          case 1: return assign(read_settings(v), meta.index_settings);
          case 2: return assign(deserialize_schema(v), meta.schema);
          case 3: return assign(json::read_u64(v), meta.opstamp);
          default: return assign(read_payload(v), meta.payload);
        }
      });
}

EngineResult<IndexMeta> load_index_meta(std::span<const std::uint8_t> bytes, SegmentMetaInventory& inventory) {
  // A view over the caller's bytes, not a copy, so the bytes must stay alive until this function
  // returns.
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // This comes before parsing so that bad encoding gets its own message, without quoting the
  // content as the parse error below does.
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
  // From here on no step returns an error, which is why registration waits until now: a file that
  // fails to parse leaves the inventory as it was.
  IndexMeta meta;
  meta.index_settings = untracked->index_settings;
  meta.schema = std::move(untracked->schema);
  meta.opstamp = untracked->opstamp;
  meta.payload = std::move(untracked->payload);
  meta.segments.reserve(untracked->segments.size());
  // Each segment is moved out of the parsed record, which is not used again afterwards.
  for (InnerSegmentMeta& segment : untracked->segments) meta.segments.push_back(register_segment_meta(inventory, std::move(segment)));
  return meta;
}

// The local result owns the bytes while load_index_meta works on a span of them.
EngineResult<IndexMeta> read_index_meta(const Directory& directory, SegmentMetaInventory& inventory) {
  auto bytes = directory.atomic_read(Path(kMetaFileName));
  if (!bytes) return engine_failure(EngineError(std::move(bytes.error())));
  return load_index_meta(*bytes, inventory);
}

}  // namespace orvalin

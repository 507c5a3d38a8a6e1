#pragma once
// The index metadata file "meta.json": the segments, the schema, the document-store settings,
// the operation stamp of the last commit and an optional payload.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/json_error.h"
#include "engine/schema/schema.h"
#include "engine/schema/segment_meta.h"
#include "engine/storage/directory.h"
#include "engine/storage/engine_error.h"

namespace orvalin {

inline constexpr std::string_view kMetaFileName = "meta.json";

enum class DocStoreCompressor : std::uint8_t { Uncompressed = 0, Lz4 = 1 };

std::string_view docstore_compressor_name(DocStoreCompressor compressor);  // "none" or "lz4"

struct IndexSettings {
  DocStoreCompressor docstore_compression = DocStoreCompressor::Lz4;
  bool docstore_compress_dedicated_thread = true;
  std::uint64_t docstore_blocksize = 16384;

  bool operator==(const IndexSettings&) const = default;
};

// The file's contents before the segments are registered.
struct UntrackedIndexMeta {
  std::vector<InnerSegmentMeta> segments;
  IndexSettings index_settings;
  SchemaHandle schema;
  std::uint64_t opstamp = 0;
  std::optional<std::string> payload;
};

struct IndexMeta {
  IndexSettings index_settings;
  std::vector<SegmentMeta> segments;  // in the order of the file
  SchemaHandle schema;
  std::uint64_t opstamp = 0;
  std::optional<std::string> payload;
};

// Parses the text of "meta.json" (object or array form).
json::JsonResult<UntrackedIndexMeta> parse_untracked_index_meta(std::string_view text);

// Checks and parses the bytes of "meta.json" and registers its segments in `inventory`; on
// failure nothing is registered.
EngineResult<IndexMeta> load_index_meta(std::span<const std::uint8_t> bytes, SegmentMetaInventory& inventory);

// Reads "meta.json" whole through the directory and loads it as above. A file that cannot be
// read gives the directory's open-read error unchanged.
EngineResult<IndexMeta> read_index_meta(const Directory& directory, SegmentMetaInventory& inventory);

}  // namespace orvalin

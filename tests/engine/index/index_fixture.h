#pragma once
// Small whole indexes for the reader tests: meta.json and every segment file with its footer,
// built from the engine kit's writers. Each file can be left out or replaced to damage it.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/index/index.h"
#include "engine/index/segment_reader.h"
#include "engine/schema/field_options.h"
#include "tools/engine_kit/postings/postings_writer.h"
#include "tools/engine_kit/storage/ram_directory.h"

namespace orvalin::testing {

using Bytes = std::vector<std::uint8_t>;

// Field numbers of the fixture schema.
inline constexpr std::uint32_t kBody = 0;   // text, with positions
inline constexpr std::uint32_t kTitle = 1;  // text, with term frequencies
inline constexpr std::uint32_t kId = 2;     // u64, indexed and fast
inline constexpr std::uint32_t kNote = 3;   // text, not indexed

struct FieldData {
  std::map<std::string, kit::TermPostings> terms;  // term text to its postings
  std::uint64_t total_tokens = 0;
};

struct SegmentSpec {
  std::string id;  // 32 hexadecimal digits
  std::uint32_t max_doc = 0;
  std::map<std::uint32_t, FieldData> fields;  // indexed fields that have postings
  // Deleted doc ids; with `num_deleted_docs` left unset, their count is written to the meta.
  std::vector<std::uint32_t> deleted;
  std::optional<std::uint32_t> num_deleted_docs;
  std::uint64_t delete_opstamp = 0;
  std::optional<std::uint32_t> bitset_max_value;  // written in place of max_doc
  bool with_positions = true;
  std::optional<std::size_t> fieldnorm_length;  // of the body field's norms, max_doc when unset
};

// File names and contents (segment files with footers, meta.json without).
using IndexFiles = std::map<std::string, Bytes>;

IndexFiles write_index(const std::vector<SegmentSpec>& segments);
// One segment's files.
IndexFiles write_segment(const SegmentSpec& segment);
std::string meta_json(const std::vector<SegmentSpec>& segments);

// Bytes with the engine's file footer.
Bytes footed(const Bytes& body);
// A composite file of the given parts, each (field, 0).
Bytes composite(const std::map<std::uint32_t, Bytes>& parts);

void put_all(const kit::RamDirectory& directory, const IndexFiles& files);

// A segment of `max_doc` docs where "alpha" is in every doc's body, "beta" in the even ones and
// "gamma" in the title of doc 0.
SegmentSpec sample_segment(std::string id, std::uint32_t max_doc);

// 32 hexadecimal digits ending in the number.
std::string segment_id(std::uint32_t n);

// The index over an in-memory directory holding the files.
EngineResult<Index> open_ram_index(const IndexFiles& files);
// The first segment of the index in the files, opened.
EngineResult<SegmentReader> open_first_segment(const IndexFiles& files,
                                               const std::optional<AliveBitSet>& extra_alive = std::nullopt);

}  // namespace orvalin::testing

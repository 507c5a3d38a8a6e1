#pragma once
// Writes whole engine indexes from a schema and documents: "meta.json" and, for each segment,
// the term dictionaries, postings, positions, field norms, fast fields, document store and,
// when documents are deleted, the alive bitset, each segment file with its footer. The same
// input always gives the same bytes.
//
//   auto files = build_index_files(input);          // names and bytes, e.g. to embed elsewhere
//   write_index_files(directory, *files);           // or into any Directory
//   write_index_folder("/path/to/folder", input);   // or straight into a folder on disk
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/schema/index_meta.h"
#include "engine/schema/schema.h"
#include "engine/schema/segment_id.h"
#include "engine/storage/directory.h"
#include "engine/tokenizer/tokenizer_manager.h"
#include "tools/engine_kit/index/document.h"

namespace orvalin::kit {

struct SegmentInput {
  std::vector<Document> documents;  // doc ids 0, 1, … in this order
  std::vector<std::uint32_t> deleted_docs;  // doc ids, in any order; repeats count once
  std::uint64_t delete_opstamp = 1;         // names the ".del" file when there are deletions
  std::optional<SegmentId> segment_id;      // else derived from the segment's position
};

struct IndexInput {
  SchemaHandle schema;
  std::vector<SegmentInput> segments;
  // Analyzers of text fields and fast-field tokenizers, by name; `index_kit_tokenizers()` when
  // not given.
  std::optional<TokenizerManager> tokenizers;
  IndexSettings settings{.docstore_compression = DocStoreCompressor::Uncompressed};
  std::uint64_t opstamp = 1;
  std::optional<std::string> payload;
  // Segment ids not given are drawn from this seed and the segment's position, so indexes built
  // with the same seed share their ids: a writer whose indexes may be opened side by side (the
  // module writer) gives each segment an id of its own, derived from its content.
  std::uint64_t segment_id_seed = 0x5eed0f1dc0ffee11ULL;
};

struct IndexFile {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

struct IndexFiles {
  std::vector<IndexFile> files;       // "meta.json" first, then each segment's files
  std::vector<SegmentId> segment_ids;  // in segment order
};

// The engine's built-in analyzers and "qea_entity": simple tokens, lower-cased, no length limit.
TokenizerManager index_kit_tokenizers();

// Fails, with a message naming the field, document or segment, for a value whose kind does not
// fit its field, a field outside the schema, an unknown tokenizer, a deleted doc id outside its
// segment or a segment id used twice.
std::expected<IndexFiles, std::string> build_index_files(const IndexInput& input);

// Writes every file as a whole through the directory.
std::expected<void, std::string> write_index_files(const Directory& directory, const IndexFiles& files);

// Builds the index and writes it into an existing folder.
std::expected<IndexFiles, std::string> write_index_folder(const std::filesystem::path& folder,
                                                          const IndexInput& input);

}  // namespace orvalin::kit

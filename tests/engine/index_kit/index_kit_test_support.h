/*
 * Writes an index into memory through the kit and reopens it with the engine's own readers, so a
 * test can compare what went in with what comes out. The steps build on each other:
 * write_and_read_back yields the directory and meta, open_composite opens a segment's files from
 * that directory, open_field joins a terms and a postings composite, and read_postings walks one
 * term of the result. Failures show up as non-fatal gtest failures, as empty results or as both,
 * so a returned pointer or optional needs checking before use.
 */
#pragma once
// Reading a written index back through the engine's readers.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/postings/block_postings.h"
#include "engine/schema/index_meta.h"
#include "engine/schema/segment_meta.h"
#include "engine/storage/composite_file.h"
#include "engine/storage/footer.h"
#include "engine/termdict/fst_lookup.h"
#include "engine/termdict/term_dictionary.h"
#include "tools/engine_kit/index/index_kit.h"
#include "tools/engine_kit/storage/ram_directory.h"

namespace orvalin::kit::testing {

inline FileSlice open_body(const Directory& directory, const SegmentMeta& segment, SegmentFileKind kind) {
  // EXPECT rather than ASSERT, because gtest's ASSERT macros return void and cannot be used in a
  // function that returns a value. The failure is recorded and the caller goes on with an empty
  // slice.
  auto body = open_read_with_footer(directory, segment_file_name(segment, kind));
  EXPECT_TRUE(body.has_value()) << segment_file_name(segment, kind);
  return body ? *body : FileSlice::empty_file_slice();
}

inline CompositeFile open_composite(const Directory& directory, const SegmentMeta& segment, SegmentFileKind kind) {
  auto composite = open_composite_file(open_body(directory, segment, kind));
  EXPECT_TRUE(composite.has_value());
  return composite ? *composite : CompositeFile();
}

// An index written into memory, with its meta.json read back.
struct WrittenIndex {
  RamDirectory directory;
  // Declared before meta, so meta is destroyed first and the inventory it was read with outlives
  // it.
  std::shared_ptr<SegmentMetaInventory> inventory = SegmentMetaInventory::create();
  std::optional<IndexMeta> meta;
};

// Builds, writes and reads back `input`; none, with the failure reported, when a step fails.
inline std::unique_ptr<WrittenIndex> write_and_read_back(const IndexInput& input) {
  auto files = build_index_files(input);
  EXPECT_TRUE(files.has_value()) << files.error();
  if (!files) return nullptr;
  auto written = std::make_unique<WrittenIndex>();
  if (!write_index_files(written->directory, *files)) {
    ADD_FAILURE() << "the index files could not be written";
    return nullptr;
  }
  auto meta = read_index_meta(written->directory, *written->inventory);
  EXPECT_TRUE(meta.has_value()) << meta.error().message();
  if (!meta) return nullptr;
  written->meta = std::move(*meta);
  return written;
}

inline std::vector<std::uint8_t> bytes_of(const FileSlice& slice) {
  auto bytes = slice.read_bytes();
  EXPECT_TRUE(bytes.has_value());
  if (!bytes) return {};
  return {bytes->as_slice().begin(), bytes->as_slice().end()};
}

struct ReadPosting {
  std::uint32_t doc;
  std::uint32_t term_freq;
  bool operator==(const ReadPosting&) const = default;
};

// One field of one segment: its dictionary, its postings after the token count, the count.
struct FieldIndex {
  TermDictionary dictionary;
  FileSlice postings;
  std::uint64_t total_tokens = 0;
};

inline std::optional<FieldIndex> open_field(const CompositeFile& terms, const CompositeFile& postings, Field field) {
  // Both composites must hold the same field; a part missing from either one gives nullopt without
  // recording a test failure.
  auto term_part = terms.open_composite_field(field);
  auto postings_part = postings.open_composite_field(field);
  if (!term_part || !postings_part) return std::nullopt;
  // The kind check comes first because it returns the slice that open_term_dictionary expects.
  auto without_kind = check_dictionary_kind(*term_part);
  if (!without_kind) return std::nullopt;
  auto dictionary = open_term_dictionary(*without_kind);
  if (!dictionary) return std::nullopt;
  const auto count = bytes_of(postings_part->slice_to(8));
  std::uint64_t total = 0;
  // The first 8 bytes hold the token count, lowest byte first, so the loop runs from byte 7 down:
  // 01 02 followed by six zeros gives 0x0201, or 513.
  for (int i = 7; i >= 0; --i) total = (total << 8) | count[static_cast<std::size_t>(i)];
  return FieldIndex{std::move(*dictionary), postings_part->slice_from(8), total};
}

// Every (doc, term frequency) of a term, read block by block; nothing when the term is absent.
inline std::optional<std::vector<ReadPosting>> read_postings(const FieldIndex& field, RecordOption record,
                                                             std::span<const std::uint8_t> key) {
  auto found = lookup_fst_key(field.dictionary.fst(), key);
  if (!found || !found->found) return std::nullopt;
  auto info = get_term_info(field.dictionary, found->output);
  EXPECT_TRUE(info.has_value());
  if (!info) return std::nullopt;
  auto postings = open_block_postings(field.postings, record, *info, true);
  EXPECT_TRUE(postings.has_value()) << (postings ? "" : postings.error().message());
  if (!postings) return std::nullopt;
  std::vector<ReadPosting> out;
  // Each seek asks for the first document past the last one found. For documents 3 and 7 the
  // targets are 0, 4 and 8, and the last seek lands on TERMINATED.
  for (DocId target = 0;;) {
    const std::size_t slot = seek_block_postings(*postings, target);
    const DocId doc = postings->docs[slot];
    if (doc == TERMINATED) break;
    // A slot without a stored frequency counts as 1.
    out.push_back({doc, postings->term_freq_count > slot ? postings->term_freqs[slot] : 1});
    target = doc + 1;
  }
  // The walk must find as many documents as the term info declares; a mismatch is reported, yet
  // the list is still returned.
  EXPECT_EQ(out.size(), info->doc_freq);
  return out;
}

inline std::optional<std::vector<ReadPosting>> read_postings(const FieldIndex& field, RecordOption record,
                                                             std::string_view term) {
  // Copying into uint8_t keeps bytes above 0x7F intact where char is signed, and the vector then
  // selects the span overload.
  const std::vector<std::uint8_t> key(term.begin(), term.end());
  return read_postings(field, record, key);
}

}  // namespace orvalin::kit::testing

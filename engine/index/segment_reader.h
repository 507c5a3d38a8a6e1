#pragma once
// SegmentReader: read access to one segment's component files, opened once and shared. Every
// component is a slice of the directory's shared bytes; the per-field inverted index readers
// are built on first use and cached. Copies share everything, the field cache included.
#include <cstdint>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <unordered_map>

#include "engine/columnar/reader/columnar_reader.h"
#include "engine/index/alive_bitset.h"
#include "engine/index/inverted_index_reader.h"
#include "engine/index/segment.h"
#include "engine/schema/schema.h"
#include "engine/schema/segment_id.h"
#include "engine/storage/composite_file.h"
#include "engine/storage/engine_error.h"
#include "engine/storage/file_slice.h"

namespace orvalin {

// The segment's fieldnorm composite file: one byte per doc id per field that keeps norms.
struct FieldNormReaders {
  std::shared_ptr<const CompositeFile> data;
};

class SegmentReader {
 public:
  std::uint32_t max_doc() const { return max_doc_; }
  std::uint32_t num_docs() const { return num_docs_; }
  const SegmentId& segment_id() const { return segment_id_; }
  std::optional<std::uint64_t> delete_opstamp() const { return delete_opstamp_; }
  const SchemaHandle& schema() const { return schema_; }

  const std::optional<AliveBitSet>& alive_bitset() const { return *alive_bitset_; }
  // Without deletions every doc id below max_doc is alive; a doc id at or beyond max_doc never is.
  bool is_alive(DocId doc) const {
    if (doc >= max_doc_) return false;
    return !alive_bitset_->has_value() || (*alive_bitset_)->is_alive(doc);
  }

  const FastFieldReaders& fast_fields() const { return fast_fields_; }
  const FieldNormReaders& fieldnorm_readers() const { return fieldnorms_; }
  // The field's norms, one byte per doc id (at least max_doc of them), or nothing when the
  // segment keeps none for the field.
  std::optional<FileSlice> fieldnorm_data(Field field) const { return fieldnorms_.data->open_composite_field(field); }

  EngineResult<SharedInvertedIndexReader> inverted_index(Field field) const {
    return open_inverted_index(*this, field);
  }

  const CompositeFile& terms_composite() const { return *terms_; }
  const CompositeFile& postings_composite() const { return *postings_; }
  const CompositeFile& positions_composite() const { return *positions_; }
  const FileSlice& store_file() const { return store_file_; }

  // The field reader cache. The lock is held only for the lookup and for the insert.
  struct FieldReaderCache {
    mutable std::shared_mutex lock;
    std::unordered_map<Field, SharedInvertedIndexReader> readers;
  };
  const std::shared_ptr<FieldReaderCache>& field_reader_cache() const { return field_cache_; }

 private:
  friend EngineResult<SegmentReader> open_segment_reader(const Segment& segment,
                                                         const std::optional<AliveBitSet>& extra_alive);
  SegmentReader() = default;

  std::optional<std::uint64_t> delete_opstamp_;
  std::shared_ptr<FieldReaderCache> field_cache_;
  std::shared_ptr<const CompositeFile> terms_;
  std::shared_ptr<const CompositeFile> postings_;
  std::shared_ptr<const CompositeFile> positions_;
  FastFieldReaders fast_fields_;
  FieldNormReaders fieldnorms_;
  FileSlice store_file_ = FileSlice::empty_file_slice();
  SchemaHandle schema_;
  SegmentId segment_id_;
  std::shared_ptr<const std::optional<AliveBitSet>> alive_bitset_;
  std::uint32_t max_doc_ = 0;
  std::uint32_t num_docs_ = 0;
};

// Opens the segment's component files in a fixed order: terms, store, postings, positions (a
// missing or unreadable ".pos" gives an empty composite file), fast fields, fieldnorms and,
// when the segment has deletions, its alive bitset, which is intersected with `extra_alive`
// when both exist. The first failure is returned and nothing is kept.
//
// Damaged data refused here (data corruption): a bitset covering fewer doc ids than max_doc,
// and a field's norms shorter than max_doc.
EngineResult<SegmentReader> open_segment_reader(const Segment& segment,
                                                const std::optional<AliveBitSet>& extra_alive = std::nullopt);

}  // namespace orvalin

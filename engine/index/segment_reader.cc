/*
 * Opens a segment's component files one after another and assembles a SegmentReader from them,
 * checking that norms and alive sets reach max_doc before later code indexes them by doc id. The
 * stored alive bitset is combined with the caller's extra one, and the alive document count is
 * derived from the result. The reader is filled in step by step but returned only after the last
 * check, so a caller never sees a partly opened one.
 */
#include "engine/index/segment_reader.h"

#include <fmt/format.h>


namespace orvalin {

namespace {

// Returns the component's raw slice; used directly for the store and the fast fields, and by
// open_composite_component for files that are divided by field.
EngineResult<FileSlice> open_component(const Segment& segment, SegmentFileKind kind) {
  auto body = segment.index.directory().open_read(segment_file_name(segment.meta, kind));
  if (!body) return engine_failure(EngineError(std::move(body.error())));
  return std::move(*body);
}

EngineResult<std::shared_ptr<const CompositeFile>> open_composite_component(const Segment& segment,
                                                                            SegmentFileKind kind) {
  auto body = open_component(segment, kind);
  if (!body) return engine_failure(std::move(body.error()));
  auto composite = open_composite_file(*body);
  if (!composite) return engine_failure(EngineError(std::move(composite.error())));
  return std::make_shared<const CompositeFile>(std::move(*composite));
}

// A missing or unreadable ".pos" file means the segment keeps no positions.
EngineResult<std::shared_ptr<const CompositeFile>> open_positions(const Segment& segment) {
  // Calls the directory itself instead of open_component, because here a failed open is an
  // accepted outcome. A file that opens but does not parse as a composite is still an error.
  auto body = segment.index.directory().open_read(segment_file_name(segment.meta, SegmentFileKind::Positions));
  if (!body) return std::make_shared<const CompositeFile>();
  auto composite = open_composite_file(*body);
  if (!composite) return engine_failure(EngineError(std::move(composite.error())));
  return std::make_shared<const CompositeFile>(std::move(*composite));
}

// Every scorer reads a norm byte per doc id, so each field's norms must cover the segment.
EngineResult<void> check_fieldnorms(const Segment& segment, const CompositeFile& fieldnorms) {
  const std::uint32_t max_doc = segment.meta.max_doc();
  const Schema& schema = *segment.index.schema();
  for (Field field = 0; field < schema.num_fields(); ++field) {
    const auto norms = fieldnorms.open_composite_field(field);
    // A field without norms is skipped, and extra bytes are tolerated. With max_doc 5, norms of 4
    // bytes are refused and norms of 5 or 6 pass.
    if (norms && norms->len() < max_doc) {
      return engine_failure(EngineError::data_corruption(
          fmt::format("the norms of field \"{}\" hold {} bytes for {} documents", schema.get_field_name(field),
                      norms->len(), max_doc),
          segment_file_name(segment.meta, SegmentFileKind::FieldNorms)));
    }
  }
  return {};
}

EngineResult<std::optional<AliveBitSet>> open_stored_alive_bitset(const Segment& segment) {
  const auto& deletes = segment.meta.deletes();
  // No bitset means that every document is alive, so a record with zero deleted documents needs no
  // file and none is opened.
  if (!deletes || deletes->num_deleted_docs == 0) return std::optional<AliveBitSet>();
  const Path path = segment_file_name(segment.meta, SegmentFileKind::Delete);
  auto body = segment.index.directory().open_read(path);
  if (!body) return engine_failure(EngineError(std::move(body.error())));
  auto bytes = body->read_bytes();
  if (!bytes) return engine_failure(EngineError(std::move(bytes.error())));
  auto bitset = AliveBitSet::open(std::move(*bytes));
  if (!bitset) {
    // Corruption found while parsing carries no path from here, so it is rebuilt with the deletes
    // file's path; other errors pass through unchanged.
    const auto* corruption = bitset.error().get_if<DataCorruption>();
    return engine_failure(corruption ? EngineError::data_corruption(corruption->comment, path) : bitset.error());
  }
  // Only a bitset that is too short is refused; one covering more than max_doc is accepted, and
  // its surplus bits are left out of the count later.
  if (bitset->max_value() < segment.meta.max_doc()) {
    return engine_failure(EngineError::data_corruption(
        fmt::format("the deletes file covers {} documents of a segment of {}", bitset->max_value(),
                    segment.meta.max_doc()),
        path));
  }
  return std::optional<AliveBitSet>(std::move(*bitset));
}

}  // namespace

EngineResult<SegmentReader> open_segment_reader(const Segment& segment, const std::optional<AliveBitSet>& extra_alive) {
  SegmentReader reader;

  auto terms = open_composite_component(segment, SegmentFileKind::Terms);
  if (!terms) return engine_failure(std::move(terms.error()));
  reader.terms_ = std::move(*terms);

  auto store = open_component(segment, SegmentFileKind::Store);
  if (!store) return engine_failure(std::move(store.error()));
  reader.store_file_ = std::move(*store);

  auto postings = open_composite_component(segment, SegmentFileKind::Postings);
  if (!postings) return engine_failure(std::move(postings.error()));
  reader.postings_ = std::move(*postings);

  auto positions = open_positions(segment);
  if (!positions) return engine_failure(std::move(positions.error()));
  reader.positions_ = std::move(*positions);

  auto fast = open_component(segment, SegmentFileKind::FastFields);
  if (!fast) return engine_failure(std::move(fast.error()));
  auto fast_fields = open_columnar_reader(std::move(*fast), segment.index.schema());
  if (!fast_fields) return engine_failure(EngineError(std::move(fast_fields.error())));
  reader.fast_fields_ = std::move(*fast_fields);

  auto fieldnorms = open_composite_component(segment, SegmentFileKind::FieldNorms);
  if (!fieldnorms) return engine_failure(std::move(fieldnorms.error()));
  // Must pass before the norms are stored in the reader, since fieldnorm_data promises at least
  // max_doc bytes.
  if (auto checked = check_fieldnorms(segment, **fieldnorms); !checked) {
    return engine_failure(std::move(checked.error()));
  }
  reader.fieldnorms_.data = std::move(*fieldnorms);

  auto stored_alive = open_stored_alive_bitset(segment);
  if (!stored_alive) return engine_failure(std::move(stored_alive.error()));
  std::optional<AliveBitSet> alive;
  // With both sets, a document is alive only if it is alive in each; with one, that set decides
  // alone; with neither, `alive` stays empty and nothing is deleted.
  if (*stored_alive && extra_alive) {
    auto both = AliveBitSet::intersect(**stored_alive, *extra_alive);
    if (!both) return engine_failure(std::move(both.error()));
    alive = std::move(*both);
  } else if (*stored_alive) {
    alive = std::move(*stored_alive);
  } else {
    alive = extra_alive;
  }
  const std::uint32_t max_doc = segment.meta.max_doc();
  // The stored bitset has already been checked, so a short set here involves `extra_alive`. That
  // makes it an invalid argument and not data corruption.
  if (alive && alive->max_value() < max_doc) {
    return engine_failure(InvalidArgument{fmt::format(
        "the alive set covers {} documents of a segment of {}", alive->max_value(), max_doc)});
  }

  reader.field_cache_ = std::make_shared<SegmentReader::FieldReaderCache>();
  reader.schema_ = segment.index.schema();
  reader.segment_id_ = segment.meta.segment_id();
  reader.max_doc_ = max_doc;
  // Set whenever a deletes record exists, even one with zero deleted documents, for which no
  // bitset was opened.
  if (const auto& deletes = segment.meta.deletes()) reader.delete_opstamp_ = deletes->opstamp;
  // Bits past max_doc never count, so num_docs never exceeds max_doc.
  reader.num_docs_ = !alive ? max_doc
                     : alive->max_value() == max_doc ? alive->num_alive_docs()
                                                     : alive->count_alive_below(max_doc);
  // Comes after the count because it moves `alive` away. The optional is stored even when empty,
  // so the pointer is never null in an opened reader.
  reader.alive_bitset_ = std::make_shared<const std::optional<AliveBitSet>>(std::move(alive));
  return reader;
}

}  // namespace orvalin

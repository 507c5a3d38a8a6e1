/*
 * Serves one field's terms, postings and positions from a segment, building the field's reader on
 * the first request. The cache is looked up first; on a miss the field's parts are cut out of the
 * three composite files, checked for length, and joined into a reader that is then cached. Fields
 * that are not indexed or have no postings part leave early with an empty reader. Once built, a
 * reader does not change, so it can be shared through a pointer to const.
 */
#include "engine/index/inverted_index_reader.h"

#include <fmt/format.h>

#include <mutex>
#include <shared_mutex>

#include "base/bytes/byte_reader.h"
#include "engine/index/segment_reader.h"
#include "engine/schema/field_type.h"
#include "engine/storage/debug_text.h"
#include "engine/storage/invariant.h"

namespace orvalin {

namespace {

constexpr std::size_t kTokenCountBytes = 8;

// Built on the first call and kept for the life of the process; initialization of a local static
// is thread-safe. Its input is built in rather than read from a file, so a failure to open breaks
// an invariant and is not reported as an error.
const TermDictionary& empty_term_dictionary() {
  static const TermDictionary dictionary = [] {
    auto opened = open_term_dictionary(build_empty_term_dictionary());
    if (!opened) invariant_failed("the empty term dictionary does not open: " + opened.error().message());
    return std::move(*opened);
  }();
  return dictionary;
}

// Two threads that both miss the cache may build the same field at once. The later insert replaces
// the earlier entry, and the replaced reader stays valid for whoever holds its pointer.
SharedInvertedIndexReader cache_insert(const SegmentReader& reader, Field field, InvertedIndexReader built) {
  auto shared = std::make_shared<const InvertedIndexReader>(std::move(built));
  auto& cache = *reader.field_reader_cache();
  std::unique_lock lock(cache.lock);
  cache.readers[field] = shared;
  return shared;
}

}  // namespace

InvertedIndexReader InvertedIndexReader::empty(RecordOption record_option) {
  return InvertedIndexReader(empty_term_dictionary(), FileSlice::empty_file_slice(), FileSlice::empty_file_slice(),
                             record_option, 0);
}

EngineResult<BlockPostings> InvertedIndexReader::read_postings(const TermInfo& term_info,
                                                               RecordOption query_option) const {
  // Passes on both the option the field was indexed with and the one the query asks for, since the
  // stored layout depends on the first.
  auto postings = open_block_postings(postings_, record_option_, term_info, query_option);
  if (!postings) return engine_failure(EngineError(std::move(postings.error())));
  return std::move(*postings);
}

EngineResult<OwnedBytes> InvertedIndexReader::read_positions_bytes(const TermInfo& term_info) const {
  const ByteRange range = term_info.positions_bytes;
  // The range is half-open and must be checked before slicing. For a field of 100 bytes, [90, 100)
  // and the empty [100, 100) pass, while [90, 101) and the reversed [60, 50) are refused.
  if (range.start > range.end || range.end > positions_.len()) {
    return engine_failure(EngineError::data_corruption(fmt::format(
        "a term's positions [{}, {}) lie outside the field's {} bytes", range.start, range.end, positions_.len())));
  }
  auto bytes = positions_.read_file_slice_range(range.start, range.end);
  if (!bytes) return engine_failure(EngineError(std::move(bytes.error())));
  return std::move(*bytes);
}

EngineResult<SharedInvertedIndexReader> open_inverted_index(const SegmentReader& reader, Field field) {
  {
    auto& cache = *reader.field_reader_cache();
    // The shared lock ends with this block. Held any longer, it would deadlock with the exclusive
    // lock that cache_insert takes on the same mutex, which is not recursive.
    std::shared_lock lock(cache.lock);
    if (const auto found = cache.readers.find(field); found != cache.readers.end()) return found->second;
  }

  const FieldEntry& entry = reader.schema()->get_field_entry(field);
  const std::optional<RecordOption> record = postings_record_option(entry.field_type);
  // The field type has no postings at all, so the option given here describes no data.
  if (!record) return std::make_shared<const InvertedIndexReader>(InvertedIndexReader::empty(RecordOption::Basic));

  auto postings_part = reader.postings_composite().open_composite_field(field);
  // An indexed field without a postings part has nothing to read in this segment, which is not an
  // error. From here on the postings exist, so a missing term dictionary or positions part counts
  // as corruption.
  if (!postings_part) return std::make_shared<const InvertedIndexReader>(InvertedIndexReader::empty(*record));

  auto term_part = reader.terms_composite().open_composite_field(field);
  if (!term_part) {
    return engine_failure(EngineError::data_corruption(
        fmt::format("Failed to open field {}'s term dictionary in the composite file. Has the schema been modified?",
                    debug_quoted(entry.name))));
  }
  auto positions_part = reader.positions_composite().open_composite_field(field);
  if (!positions_part) {
    return engine_failure(EngineError::data_corruption(
        fmt::format("Failed to open field {}'s positions in the composite file. Has the schema been modified?",
                    debug_quoted(entry.name))));
  }

  // Checked before the kind is split off, so a part too short to hold it is reported under the
  // field's name.
  if (term_part->len() < kDictionaryKindSize) {
    return engine_failure(EngineError::data_corruption(
        fmt::format("field {}'s term dictionary holds {} bytes, fewer than its 4-byte kind", debug_quoted(entry.name),
                    term_part->len())));
  }
  auto dictionary_slice = check_dictionary_kind(std::move(*term_part));
  if (!dictionary_slice) return engine_failure(EngineError(std::move(dictionary_slice.error())));
  auto dictionary = open_term_dictionary(*dictionary_slice);
  if (!dictionary) return engine_failure(EngineError(std::move(dictionary.error())));

  if (postings_part->len() < kTokenCountBytes) {
    return engine_failure(EngineError::data_corruption(fmt::format(
        "field {}'s postings hold {} bytes, fewer than their 8-byte token count", debug_quoted(entry.name),
        postings_part->len())));
  }
  // The part is cut at byte 8: of 108 bytes, the first 8 are the token count and the remaining 100
  // are the postings data the reader keeps.
  auto [count_slice, postings_data] = std::move(*postings_part).split_file_slice(kTokenCountBytes);
  auto count_bytes = count_slice.read_bytes();
  if (!count_bytes) return engine_failure(EngineError(std::move(count_bytes.error())));
  // The slice length was checked above, but this checks the bytes actually read, because the load
  // below takes 8 of them without a check of its own.
  if (count_bytes->len() < kTokenCountBytes) return engine_failure(EngineError(IoError::failed_to_fill_whole_buffer()));
  const std::uint64_t total_num_tokens = tolvaran::load_u64_le(count_bytes->data());

  return cache_insert(reader, field,
                      InvertedIndexReader(std::move(*dictionary), std::move(postings_data), std::move(*positions_part),
                                          *record, total_num_tokens));
}

}  // namespace orvalin

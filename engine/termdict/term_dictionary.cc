/*
 * Opens a term dictionary from a file slice, working from its end towards its start.
 * check_dictionary_kind strips the trailing kind number and returns what precedes it;
 * open_term_dictionary takes a slice without that number, reads the tail (store length, then
 * version), and uses the length to part the FST from the term-info store behind it. Lengths read
 * from the file are compared with the bytes present before they are used to cut a slice, and
 * failures come back as IoResult errors. build_empty_term_dictionary writes the same layout, also
 * without the kind number.
 */
#include "engine/termdict/term_dictionary.h"

#include <fmt/format.h>

#include "engine/storage/invariant.h"
#include "engine/termdict/fst_builder.h"

namespace orvalin {
namespace {

IoResult<OwnedBytes> read_exactly(const FileSlice& slice, std::size_t length) {
  // A slice longer than `length` is fine: only its first `length` bytes are read.
  if (slice.len() < length) return io_failure(IoError::failed_to_fill_whole_buffer());
  return slice.read_file_slice_range(0, length);
}

IoError invalid_data(std::string message) { return IoError::invalid_data(std::move(message)); }

IoResult<TermInfoStore> open_term_info_store(FileSlice slice) {
  const std::size_t length = slice.len();
  const auto header = read_exactly(slice, kTermInfoStoreHeaderSize);
  if (!header) return io_failure(header.error());
  const std::uint64_t metas_length = tolvaran::load_u64_le(header->data());
  const std::uint64_t term_count = tolvaran::load_u64_le(header->data() + 8);
  // Cannot wrap below zero: read_exactly has already failed for a slice shorter than the header.
  const std::uint64_t rest = length - kTermInfoStoreHeaderSize;
  if (metas_length > rest) {
    return io_failure(invalid_data(fmt::format(
        "term-info block metas of {} bytes exceed the {} bytes of the term-info store", metas_length, rest)));
  }
  // One 39-byte meta per started block of 256 terms.
  const std::uint64_t blocks = term_count / kTermInfoBlockSize + (term_count % kTermInfoBlockSize != 0 ? 1 : 0);
  // For example, 600 terms fill two blocks and start a third with 88 terms, so the metas must take
  // 3 * 39 = 117 bytes. Zero terms need zero bytes.
  if (blocks * kTermInfoBlockMetaSize != metas_length) {  // blocks < 2^56: no overflow
    return io_failure(invalid_data(fmt::format("term-info store of {} terms has {} bytes of block metas, not {}",
                                               term_count, metas_length, blocks * kTermInfoBlockMetaSize)));
  }
  const FileSlice body = slice.slice_from(kTermInfoStoreHeaderSize);
  const auto metas = body.read_file_slice_range(0, metas_length);
  if (!metas) return io_failure(metas.error());
  // The packed data has no length field of its own: it is whatever follows the metas, up to the
  // end of the store.
  const auto packed = body.read_file_slice_range(metas_length, body.len());
  if (!packed) return io_failure(packed.error());
  return TermInfoStore(term_count, *metas, *packed);
}

}  // namespace

std::string fmt_dictionary_kind(std::uint32_t kind) {
  // Every value other than Fst gives "SSTable", so a caller must rule out unknown kinds first, as
  // check_dictionary_kind does by comparing before it formats.
  return kind == static_cast<std::uint32_t>(DictionaryKind::Fst) ? "Fst" : "SSTable";
}

IoResult<FileSlice> check_dictionary_kind(FileSlice term_slice) {
  if (term_slice.len() < kDictionaryKindSize) return io_failure(IoError::failed_to_fill_whole_buffer());
  auto [front, kind_slice] = std::move(term_slice).split_from_end(kDictionaryKindSize);
  const auto kind_bytes = kind_slice.read_bytes();
  if (!kind_bytes) return io_failure(kind_bytes.error());
  if (kind_bytes->len() < kDictionaryKindSize) return io_failure(IoError::failed_to_fill_whole_buffer());
  const std::uint32_t kind = tolvaran::load_u32_le(kind_bytes->data());
  if (kind == static_cast<std::uint32_t>(DictionaryKind::Fst)) return std::move(front);
  if (kind == static_cast<std::uint32_t>(DictionaryKind::SSTable)) {
    return io_failure(IoError::with_message(
        IoErrorKind::Other, fmt::format("Unsupported dictionary type, compiled orvalin with {}, but got {}",
                                        fmt_dictionary_kind(1), fmt_dictionary_kind(kind))));
  }
  return io_failure(IoError::with_message(IoErrorKind::Other, fmt::format("Unsupported dictionary type, found {}", kind)));
}

IoResult<TermDictionary> open_term_dictionary(const FileSlice& slice) {
  if (slice.len() < kTermDictionaryTailSize) return io_failure(IoError::failed_to_fill_whole_buffer());
  // The split is made on a copy, which leaves the caller's slice as it was.
  auto [front, tail_slice] = FileSlice(slice).split_from_end(kTermDictionaryTailSize);
  const auto tail = read_exactly(tail_slice, kTermDictionaryTailSize);
  if (!tail) return io_failure(tail.error());
  const std::uint64_t store_length = tolvaran::load_u64_le(tail->data());
  const std::uint32_t version = tolvaran::load_u32_le(tail->data() + 8);
  // The version is checked before the store length is used, so a dictionary of another version is
  // reported as such and not as a bad length.
  if (version != kTermDictionaryVersion) {
    return io_failure(IoError::with_message(
        IoErrorKind::Other, fmt::format("Unsupported fst version, expected {}, found {}", kTermDictionaryVersion, version)));
  }
  if (store_length > front.len()) {
    return io_failure(invalid_data(fmt::format("term-info store of {} bytes exceeds the {} bytes before the dictionary tail",
                                               store_length, front.len())));
  }
  // The store is the last `store_length` bytes before the tail; the FST gets all the bytes in
  // front of it, possibly none, and open_fst judges those.
  auto [fst_slice, store_slice] = std::move(front).split_from_end(store_length);
  const auto fst_bytes = fst_slice.read_bytes();
  if (!fst_bytes) return io_failure(fst_bytes.error());
  auto fst = open_fst(*fst_bytes);
  if (!fst) {
    return io_failure(IoError::invalid_data("Fst data is corrupted: " + fmt_fst_error_debug(fst.error())));
  }
  auto store = open_term_info_store(std::move(store_slice));
  if (!store) return io_failure(store.error());
  return TermDictionary(std::make_shared<const FstMap>(std::move(*fst)), std::move(*store));
}

FileSlice build_empty_term_dictionary() {
  // Built once, on the first call; later calls return a copy of the same slice.
  static const FileSlice empty = [] {
    FstBuilder builder;
    auto bytes = builder.finish(FstBuilderNode{}, 0);
    if (!bytes) invariant_failed("building the empty FST failed: " + bytes.error());
    bytes->insert(bytes->end(), kTermInfoStoreHeaderSize, 0);  // no metas, no terms
    // The tail in little-endian order, as open_term_dictionary reads it: eight bytes of store
    // length, here the header alone, then four bytes of version.
    for (int k = 0; k < 8; ++k) bytes->push_back(static_cast<std::uint8_t>(kTermInfoStoreHeaderSize >> (8 * k)));
    for (int k = 0; k < 4; ++k) bytes->push_back(static_cast<std::uint8_t>(kTermDictionaryVersion >> (8 * k)));
    return FileSlice(OwnedBytes::from_vector(std::move(*bytes)));
  }();
  return empty;
}

EngineError dictionary_corruption_error(DictionaryCorruption corruption) {
  return EngineError::data_corruption(corruption.message);
}

}  // namespace orvalin

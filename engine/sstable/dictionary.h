#pragma once
// An opened SSTable dictionary: sorted keys in blocks, with the block index and the number of
// keys. Laid out in its region of N bytes as
//
//   block area | index region | index_offset (u64) | number of terms (u64) | version (u32)
//
// where the block area is bytes [0, index_offset) and the version (2 or 3) says how the index
// region reads. Immutable once opened; any number of threads may look keys up at once.
#include <cstdint>

#include "base/bytes/byte_reader.h"
#include "engine/sstable/sstable_index.h"
#include "engine/storage/file_slice.h"
#include "engine/storage/io_error.h"

namespace orvalin {

inline constexpr std::size_t kSSTableFooterSize = 20;
inline constexpr std::size_t kFstLengthSize = 8;

class SSTableDictionary {
 public:
  SSTableDictionary(SSTableIndex index, FileSlice block_area, std::uint64_t byte_length, std::uint64_t num_terms)
      : index_(std::move(index)), block_area_(std::move(block_area)), byte_length_(byte_length), num_terms_(num_terms) {}

  const SSTableIndex& index() const { return index_; }
  const FileSlice& block_area() const { return block_area_; }
  std::uint64_t byte_length() const { return byte_length_; }  // N, the whole region
  std::uint64_t num_terms() const { return num_terms_; }      // as the footer states it

 private:
  SSTableIndex index_;
  FileSlice block_area_;
  std::uint64_t byte_length_;
  std::uint64_t num_terms_;
};

// Opens the dictionary that fills `region`. Reads the footer and the index region; the block
// area is not read. Errors: a read error unchanged; "Unsupported sstable version, expected one
// of [2, 3], found {}" (kind other); "SSTable corruption" (invalid data) for an index that does
// not load or a region too short for its footer, index offset or index.
IoResult<SSTableDictionary> open_sstable_dictionary(const FileSlice& region);

struct SSTableTermOrd {
  enum class Kind : std::uint8_t { Exact, Next };
  Kind kind = Kind::Next;
  // Exact: the key's ordinal. Next: the ordinal of the smallest key above it, which is
  // 2^64 - 1 when the key lies beyond the last block's index key.
  std::uint64_t ordinal = 0;

  friend bool operator==(const SSTableTermOrd&, const SSTableTermOrd&) = default;
};

// Looks a key up in a dictionary whose keys carry no values, reading exactly the one block the
// index names. A block read error is returned unchanged; a block address outside the block
// area or a damaged block is an error, and the dictionary stays usable.
IoResult<SSTableTermOrd> find_sstable_term_ord(const SSTableDictionary& dictionary, tolvaran::Bytes key);

}  // namespace orvalin

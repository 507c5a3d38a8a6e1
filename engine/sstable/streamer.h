#pragma once
// Walks the keys of a run of SSTable blocks in order, with their values and ordinals. Each
// block's payload is its value section (in the form of the value codec) followed by key
// entries, the i-th entry owning the i-th value; a key repeats the first P bytes of the key
// before it in the same block.
#include <cstddef>
#include <cstdint>
#include <variant>
#include <vector>

#include "engine/sstable/block_reader.h"
#include "engine/sstable/key_entry.h"
#include "engine/sstable/sstable_error.h"
#include "engine/sstable/value/index.h"
#include "engine/sstable/value/range.h"

namespace orvalin {

// The value codecs. `read` decodes a block's value section; `kOnePerKey` says whether every
// key entry must have a value of its own.
struct EmptyValues {
  using Value = std::monostate;
  static constexpr bool kOnePerKey = false;
  static bool read(tolvaran::Bytes, std::size_t&, std::vector<Value>& out) {
    out.clear();
    return true;
  }
};
struct BlockAddressValues {
  using Value = BlockAddress;
  static constexpr bool kOnePerKey = true;
  static bool read(tolvaran::Bytes payload, std::size_t& pos, std::vector<Value>& out) {
    return read_block_address_values(payload, pos, out);
  }
};
struct ByteRangeValues {
  using Value = ByteRange;
  static constexpr bool kOnePerKey = true;
  static bool read(tolvaran::Bytes payload, std::size_t& pos, std::vector<Value>& out) {
    return read_byte_range_values(payload, pos, out);
  }
};

template <class Codec>
class SSTableStreamer {
 public:
  using Value = typename Codec::Value;

  // Keys are numbered from `first_ordinal`, the ordinal of the region's first key.
  explicit SSTableStreamer(OwnedBytes region, std::uint64_t first_ordinal = 0)
      : reader_(std::move(region)), next_ordinal_(first_ordinal) {}

  // Moves to the next key: true when there is one, false when the blocks end or a block holds
  // nothing after its value section. Damaged blocks give "SSTable corruption"; a cut block or
  // a failed decompression gives the block reader's error.
  IoResult<bool> advance() {
    if (!in_block_ || reader_.offset() >= reader_.payload().size()) {
      auto loaded = read_sstable_block(reader_);
      if (!loaded) return io_failure(std::move(loaded.error()));
      if (!*loaded) return false;
      std::size_t pos = 0;
      if (!Codec::read(reader_.payload(), pos, values_)) return sstable_corruption_failure();
      reader_.set_offset(pos);
      key_.clear();
      entries_in_block_ = 0;
      in_block_ = true;
      if (pos == reader_.payload().size()) return false;
    }
    std::size_t pos = reader_.offset();
    const auto entry = read_key_entry(reader_.payload(), pos, key_.size());
    if (!entry) return sstable_corruption_failure();
    if (Codec::kOnePerKey && entries_in_block_ >= values_.size()) return sstable_corruption_failure();
    key_.resize(entry->prefix_length);
    key_.insert(key_.end(), entry->suffix.begin(), entry->suffix.end());
    reader_.set_offset(pos);
    value_index_ = entries_in_block_++;
    ordinal_ = next_ordinal_++;
    return true;
  }

  // The current key: valid until the next advance.
  tolvaran::Bytes key() const { return key_; }
  std::uint64_t ordinal() const { return ordinal_; }
  const Value& value() const {
    if constexpr (Codec::kOnePerKey) {
      return values_[value_index_];
    } else {
      static const Value kNone{};
      return kNone;
    }
  }

 private:
  SSTableBlockReader reader_;
  std::vector<std::uint8_t> key_;
  std::vector<Value> values_;
  std::size_t entries_in_block_ = 0;
  std::size_t value_index_ = 0;
  bool in_block_ = false;
  std::uint64_t ordinal_ = 0;
  std::uint64_t next_ordinal_ = 0;
};

}  // namespace orvalin

/*
 * Builds a whole table in memory: cut_blocks groups sorted keys into prefix-compressed payloads,
 * frame_block optionally compresses each one and puts its length in front, and an index and a
 * fixed footer follow. write_sstable drives this and records each block's address and index key as
 * it appends, because the index writers work from those two lists. Ordinals are positions in the
 * sorted key list. The V2 index reuses the block code on the index keys, while the V3 index pairs
 * an FST with bit-packed addresses.
 */
#include "tools/engine_kit/sstable/sstable_writer.h"

#include <zstd.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>

#include "base/bytes/byte_reader.h"
#include "engine/sstable/block_reader.h"
#include "engine/sstable/key_entry.h"
#include "engine/sstable/sstable_index_v3.h"
#include "tools/engine_kit/termdict/fst_key_compiler.h"

namespace orvalin::kit {
namespace {

void put_u16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  for (int i = 0; i < 2; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put_u64(std::vector<std::uint8_t>& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The four-iterator mismatch stops at the end of the shorter key, so the keys may differ in length
// and one may be a prefix of the other.
std::size_t common_prefix(const Key& a, const Key& b) {
  return static_cast<std::size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
}

// The value section of keys [first, first + count) of a block.
using ValueSection = std::function<void(std::size_t first, std::size_t count, std::vector<std::uint8_t>& out)>;

struct CutBlock {
  std::size_t first = 0;
  std::size_t count = 0;
  std::vector<std::uint8_t> payload;
};

// Cuts sorted keys into blocks of about `block_size` payload bytes; each block's keys are
// written against the previous key of the same block only.
std::vector<CutBlock> cut_blocks(const std::vector<Key>& keys, std::size_t block_size, const ValueSection& values) {
  std::vector<CutBlock> blocks;
  std::vector<std::uint8_t> entries;
  std::size_t first = 0;
  const auto finish = [&](std::size_t end) {
    CutBlock block{first, end - first, {}};
    // The value section comes first in the payload, yet it can be written only now, when the
    // number of keys in the block is known.
    values(first, end - first, block.payload);
    block.payload.insert(block.payload.end(), entries.begin(), entries.end());
    blocks.push_back(std::move(block));
    entries.clear();
    first = end;
  };
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // The first key of a block is written whole, so a block can be decoded without the one before
    // it.
    const std::size_t prefix = i == first ? 0 : common_prefix(keys[i - 1], keys[i]);
    append_key_entry(entries, prefix, Key(keys[i].begin() + static_cast<std::ptrdiff_t>(prefix), keys[i].end()));
    // Only key entries count toward the limit, not the value section. The test follows the append,
    // so a block holds at least one key and may run past the limit.
    if (entries.size() >= block_size) finish(i + 1);
  }
  if (first < keys.size()) finish(keys.size());
  return blocks;
}

std::expected<std::vector<std::uint8_t>, std::string> compress(const std::vector<std::uint8_t>& payload,
                                                               bool state_size) {
  // One context per thread: making one per block costs more than compressing the block.
  thread_local std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)> context(ZSTD_createCCtx(), &ZSTD_freeCCtx);
  if (!context) return std::unexpected("zstd context");
  // The context outlives the call, so parameters set for an earlier block would carry over without
  // this reset.
  ZSTD_CCtx_reset(context.get(), ZSTD_reset_session_and_parameters);
  ZSTD_CCtx_setParameter(context.get(), ZSTD_c_contentSizeFlag, state_size ? 1 : 0);
  // At this bound the output buffer is large enough for zstd to finish the frame in a single call,
  // so no loop is needed below.
  std::vector<std::uint8_t> frame(ZSTD_compressBound(payload.size()));
  std::size_t written;
  if (state_size) {
    written = ZSTD_compress2(context.get(), frame.data(), frame.size(), payload.data(), payload.size());
  } else {
    // A streamed frame whose total is never announced states no size.
    ZSTD_inBuffer in{payload.data(), payload.size(), 0};
    ZSTD_outBuffer out{frame.data(), frame.size(), 0};
    written = ZSTD_compressStream2(context.get(), &out, &in, ZSTD_e_end);
    // On success the streaming call returns what is left to flush, not the bytes produced; the
    // length of the frame is in out.pos.
    if (!ZSTD_isError(written)) written = out.pos;
  }
  if (ZSTD_isError(written)) return std::unexpected(ZSTD_getErrorName(written));
  frame.resize(written);
  return frame;
}

// The shortest key at or above `last` and below `next`.
Key separator(const Key& last, const Key& next) {
  const std::size_t p = common_prefix(last, next);
  // For "abc" and "abf" the prefix is 2 and 'd' lies between 'c' and 'f', giving "abd". For "abc"
  // and "abd" there is no byte in between, so `last` itself is used, as it is when `last` is a
  // prefix of `next`. Because last < next, next[p] exists whenever last[p] does, and last[p] + 1
  // cannot overflow a byte.
  if (p < last.size() && last[p] + 1 < next[p]) {
    Key shorter(last.begin(), last.begin() + static_cast<std::ptrdiff_t>(p));
    shorter.push_back(static_cast<std::uint8_t>(last[p] + 1));
    return shorter;
  }
  return last;
}

// The smallest width in 1..56 whose biased range holds every deviation.
std::expected<std::uint8_t, std::string> width_of(const std::vector<std::int64_t>& deviations) {
  for (std::uint8_t width = 1; width <= kMaxPackedWidth; ++width) {
    // Width w covers -2^(w-1) to 2^(w-1) - 1. Deviations -3 and 5 need width 4 (-8 to 7), as width
    // 3 stops at 3. The least width is 1, even when every deviation is 0.
    const std::int64_t half = std::int64_t{1} << (width - 1);
    if (std::all_of(deviations.begin(), deviations.end(), [half](std::int64_t d) { return d >= -half && d < half; })) {
      return width;
    }
  }
  return std::unexpected("block addresses too irregular for a 56-bit packed entry");
}

// Packs values back to back, lowest bit first, with no alignment between them. Putting 5 in 3 bits
// and then 1 in 2 bits gives the single byte 0x0D. Unused high bits of the last byte stay 0.
class BitWriter {
 public:
  void put(std::uint64_t value, std::uint8_t width) {
    for (std::uint8_t i = 0; i < width; ++i, ++bit_) {
      if (bit_ / 8 >= bytes_.size()) bytes_.push_back(0);
      if ((value >> i) & 1) bytes_[bit_ / 8] |= static_cast<std::uint8_t>(1u << (bit_ % 8));
    }
  }
  std::vector<std::uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::uint64_t bit_ = 0;
};

// Group metas and packed entries for the blocks; `num_terms` is the ordinal after the last.
std::expected<void, std::string> write_block_groups(const std::vector<BlockAddress>& blocks, std::uint64_t num_terms,
                                                    std::vector<std::uint8_t>& metas,
                                                    std::vector<std::uint8_t>& packed) {
  for (std::size_t first = 0; first < blocks.size(); first += kBlocksPerGroup) {
    const std::size_t count = std::min<std::size_t>(kBlocksPerGroup, blocks.size() - first);
    // Entries are stored as deviations from a straight line that starts at this block's start and
    // first ordinal, so the group needs only these two absolute values.
    const BlockAddress& reference = blocks[first];
    // Entry j holds the end of block j and the first ordinal of block j + 1.
    std::vector<std::uint64_t> ends;
    std::vector<std::uint64_t> next_ordinals;
    for (std::size_t j = 0; j < count; ++j) {
      ends.push_back(blocks[first + j].end);
      const std::size_t after = first + j + 1;
      // The last block of the table has no successor, so num_terms closes its ordinal range.
      next_ordinals.push_back(after < blocks.size() ? blocks[after].first_ordinal : num_terms);
    }
    const auto slope = [count](std::uint64_t from, std::uint64_t to) {
      // The slope is the rounded-down average step, capped to fit its u32 field. Whatever rounding
      // or the cap loses ends up in the deviations and may widen them.
      return static_cast<std::uint32_t>(std::min<std::uint64_t>((to - from) / count, std::numeric_limits<std::uint32_t>::max()));
    };
    const std::uint32_t range_slope = slope(reference.start, ends.back());
    const std::uint32_t ordinal_slope = slope(reference.first_ordinal, next_ordinals.back());
    std::vector<std::int64_t> range_deviations;
    std::vector<std::int64_t> ordinal_deviations;
    for (std::size_t j = 0; j < count; ++j) {
      // The unsigned difference wraps when the end lies below the line, and the cast turns it into
      // a negative deviation. With start 0 and ends 100, 210 and 300 the slope is 100 and the
      // deviations are 0, 10 and 0, which need width 5.
      range_deviations.push_back(static_cast<std::int64_t>(ends[j] - (reference.start + (j + 1) * std::uint64_t{range_slope})));
      ordinal_deviations.push_back(static_cast<std::int64_t>(
          next_ordinals[j] - (reference.first_ordinal + (j + 1) * std::uint64_t{ordinal_slope})));
    }
    const auto range_width = width_of(range_deviations);
    if (!range_width) return std::unexpected(range_width.error());
    const auto ordinal_width = width_of(ordinal_deviations);
    if (!ordinal_width) return std::unexpected(ordinal_width.error());

    // Must be read before this group's bits are appended, as it is the offset where they begin.
    // The fields written here make 36 bytes per group.
    put_u64(metas, packed.size());
    put_u64(metas, reference.start);
    put_u64(metas, reference.first_ordinal);
    put_u32(metas, range_slope);
    put_u32(metas, ordinal_slope);
    // The ordinal width comes before the range width here, while in the packed bits the range
    // value comes first.
    metas.push_back(*ordinal_width);
    metas.push_back(*range_width);
    // Stored less one; the loop runs only while blocks remain, so count is at least 1.
    put_u16(metas, static_cast<std::uint16_t>(count - 1));

    BitWriter bits;
    for (std::size_t j = 0; j < count; ++j) {
      // Adding half the range makes the deviation non-negative: at width 5 the bias is 16, so 0,
      // 10 and 0 are stored as 16, 26 and 16. A reader must subtract the same bias.
      bits.put(static_cast<std::uint64_t>(range_deviations[j]) + (std::uint64_t{1} << (*range_width - 1)), *range_width);
      bits.put(static_cast<std::uint64_t>(ordinal_deviations[j]) + (std::uint64_t{1} << (*ordinal_width - 1)),
               *ordinal_width);
    }
    // Each group has its own BitWriter, so its bits start on a byte boundary and a byte offset is
    // enough to find them.
    packed.insert(packed.end(), bits.bytes().begin(), bits.bytes().end());
  }
  return {};
}

std::expected<void, std::string> write_v3_index(const std::vector<Key>& index_keys, const std::vector<BlockAddress>& blocks,
                                                std::uint64_t num_terms, std::uint64_t fst_version,
                                                std::vector<std::uint8_t>& out) {
  std::vector<FstEntry> entries;
  // The FST maps each index key to its block number, which is also the position used to find the
  // group and entry. Separators lie at or above a block's last key and below the next block's
  // first, so the keys stay strictly increasing.
  for (std::size_t b = 0; b < index_keys.size(); ++b) entries.push_back({index_keys[b], b});
  const auto fst = build_fst(entries, fst_version);
  if (!fst) return std::unexpected(fst.error());
  std::vector<std::uint8_t> metas;
  std::vector<std::uint8_t> packed;
  if (auto groups = write_block_groups(blocks, num_terms, metas, packed); !groups) return groups;
  // Nothing is appended until both parts have been built, so a failure leaves `out` unchanged. The
  // FST's size goes last, where it can be read from the end of the index to find where the FST
  // stops.
  out.insert(out.end(), fst->begin(), fst->end());
  put_u64(out, metas.size());
  out.insert(out.end(), metas.begin(), metas.end());
  out.insert(out.end(), packed.begin(), packed.end());
  put_u64(out, fst->size());
  return {};
}

std::expected<void, std::string> write_v2_index(const std::vector<Key>& index_keys,
                                                const std::vector<BlockAddress>& blocks,
                                                const SSTableWriterOptions& options, std::vector<std::uint8_t>& out) {
  const auto values = [&blocks](std::size_t first, std::size_t count, std::vector<std::uint8_t>& section) {
    append_sstable_vint(section, count);
    // Only the first start is written; later ones follow from the lengths because data blocks lie
    // end to end. Blocks 0 to 50 at ordinal 0 and 50 to 120 at ordinal 10 give 2, 0, 50, 0, 70,
    // 10.
    append_sstable_vint(section, count == 0 ? 0 : blocks[first].start);
    // Restarts at 0 in each index block, so its first ordinal is absolute and the block can be
    // read alone.
    std::uint64_t previous_ordinal = 0;
    for (std::size_t i = first; i < first + count; ++i) {
      append_sstable_vint(section, blocks[i].end - blocks[i].start);
      append_sstable_vint(section, blocks[i].first_ordinal - previous_ordinal);
      previous_ordinal = blocks[i].first_ordinal;
    }
  };
  for (const auto& block : cut_blocks(index_keys, options.block_size, values)) {
    auto framed = frame_block(block.payload, options);
    if (!framed) return std::unexpected(framed.error());
    out.insert(out.end(), framed->begin(), framed->end());
  }
  return {};
}

}  // namespace

// Writes seven bits per byte, lowest first, with the high bit set on every byte but the last: 300
// becomes 0xAC 0x02. Zero takes one byte, the largest u64 ten.
void append_sstable_vint(std::vector<std::uint8_t>& out, std::uint64_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<std::uint8_t>(value | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(value));
}

void append_key_entry(std::vector<std::uint8_t>& out, std::uint64_t prefix_length, const Key& suffix) {
  // 0x01 (a prefix of 1 with no suffix) is the escape byte itself, so that pair is escaped too.
  if (prefix_length < 16 && suffix.size() < 16 && !(prefix_length == 1 && suffix.empty())) {
    // Prefix length in the low four bits, suffix length in the high four: a prefix of 3 with a
    // 2-byte suffix gives 0x23.
    out.push_back(static_cast<std::uint8_t>(prefix_length | (suffix.size() << 4)));
  } else {
    // A length of 16 or more does not fit in four bits, so the escape byte is followed by both
    // lengths as VInts.
    out.push_back(kKeyEntryEscape);
    append_sstable_vint(out, prefix_length);
    append_sstable_vint(out, suffix.size());
  }
  out.insert(out.end(), suffix.begin(), suffix.end());
}

std::expected<std::vector<std::uint8_t>, std::string> frame_block(const std::vector<std::uint8_t>& payload,
                                                                  const SSTableWriterOptions& options) {
  std::vector<std::uint8_t> data = payload;
  std::uint8_t flag = 0;
  if (options.zstd_blocks) {
    auto frame = compress(payload, options.frames_state_size);
    if (!frame) return std::unexpected(frame.error());
    data = std::move(*frame);
    flag = kZstdBlockFlag;
  }
  std::vector<std::uint8_t> out;
  // The length counts the flag byte but not its own four bytes: a 10-byte uncompressed payload
  // states 11 and takes 15 bytes in all.
  put_u32(out, static_cast<std::uint32_t>(data.size() + 1));
  out.push_back(flag);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// The footer has a fixed size of 20 bytes and ends with the version, so it can be read backwards
// from the end of the table.
void append_sstable_footer(std::vector<std::uint8_t>& out, std::uint64_t index_offset, std::uint64_t num_terms,
                           std::uint32_t version) {
  put_u64(out, index_offset);
  put_u64(out, num_terms);
  put_u32(out, version);
}

std::expected<WrittenSSTable, std::string> write_sstable(const SSTableInput& input) {
  const auto& keys = input.keys;
  const auto& options = input.options;
  for (std::size_t i = 1; i < keys.size(); ++i) {
    // Prefix coding, separators and the FST depend on this order, and duplicates are refused too.
    if (!(keys[i - 1] < keys[i])) return std::unexpected("keys must increase strictly");
  }
  if (!input.values.empty()) {
    if (input.values.size() != keys.size()) return std::unexpected("one value per key");
    for (std::size_t i = 1; i < input.values.size(); ++i) {
      // A block stores one start and then lengths only, so a gap between two ranges could not be
      // expressed.
      if (input.values[i].start != input.values[i - 1].end) return std::unexpected("value ranges must be contiguous");
    }
  }
  const auto values = [&input](std::size_t first, std::size_t count, std::vector<std::uint8_t>& section) {
    if (input.values.empty()) return;
    // Counts boundaries, not values: one start plus one end per key. Ranges 100 to 130 and 130 to
    // 135 give 3, 100, 30, 5.
    append_sstable_vint(section, count + 1);
    append_sstable_vint(section, input.values[first].start);
    for (std::size_t i = first; i < first + count; ++i) {
      append_sstable_vint(section, input.values[i].end - input.values[i].start);
    }
  };

  WrittenSSTable written;
  std::vector<std::uint8_t>& out = written.bytes;
  const auto blocks = cut_blocks(keys, options.block_size, values);
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    auto framed = frame_block(blocks[b].payload, options);
    if (!framed) return std::unexpected(framed.error());
    // Taken before the append, so out.size() is still the block's start. The address covers the
    // whole frame with its length and flag, and the block's first key position serves as its first
    // ordinal.
    written.blocks.push_back({out.size(), out.size() + framed->size(), blocks[b].first});
    out.insert(out.end(), framed->begin(), framed->end());
    const Key& last = keys[blocks[b].first + blocks[b].count - 1];
    const bool has_next = b + 1 < blocks.size();
    // The last block has no following key to separate from, so it keeps its own last key.
    written.index_keys.push_back(options.separator_index_keys && has_next ? separator(last, keys[blocks[b + 1].first])
                                                                          : last);
  }
  // The data ends here and the index begins; it must be read before any index bytes are added.
  // With no keys it is 0.
  written.index_offset = out.size();

  std::uint32_t version = 3;
  switch (options.index) {
    case SSTableIndexForm::SingleBlock:
      // Writes no keys or addresses. The zero stands where a V3 index ends with its FST size, and
      // the footer carries version 3 as well.
      put_u64(out, 0);
      break;
    case SSTableIndexForm::V2:
      version = 2;
      if (auto index = write_v2_index(written.index_keys, written.blocks, options, out); !index) {
        return std::unexpected(index.error());
      }
      break;
    case SSTableIndexForm::V3:
      if (auto index = write_v3_index(written.index_keys, written.blocks, keys.size(), options.fst_version, out); !index) {
        return std::unexpected(index.error());
      }
      break;
  }
  append_sstable_footer(out, written.index_offset, keys.size(), version);
  return written;
}

}  // namespace orvalin::kit

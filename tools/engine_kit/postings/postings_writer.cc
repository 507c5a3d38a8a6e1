/*
 * Turns a term's doc list into bytes: add_term checks the lists, packs each run of 128 docs with
 * pack_full_block and writes the remaining docs as VInts. Skip entries and packed blocks are
 * gathered in separate buffers, because the whole skip list precedes the blocks in the output. The
 * last doc of one block is the base for the gaps of the next, which ties blocks and tail into one
 * chain. skip_entry_offset finds an entry again and relies on the entry sizes that pack_full_block
 * produces.
 */
#include "tools/engine_kit/postings/postings_writer.h"

#include <fmt/format.h>

#include <algorithm>
#include <span>

#include "engine/storage/vint.h"
#include "tools/engine_kit/bitpack/block_packer.h"

namespace orvalin::kit {
namespace {

constexpr std::size_t kBlock = 128;

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Must match what pack_full_block puts in an entry: last doc (4) and width byte (1) make 5;
// frequency width, fieldnorm id and capped frequency add 3 for 8; the u32 frequency sum adds 4 for
// 12.
std::size_t entry_size(RecordOption record) {
  switch (record) {
    case RecordOption::Basic: return 5;
    case RecordOption::WithFreqs: return 8;
    case RecordOption::WithFreqsAndPositions: return 12;
  }
  return 5;
}

// Gives only the wish: pack_full_block still falls back to the plain form when the data does not
// allow a strict block. Alternate begins with a strict block 0.
bool wants_strict(StrictBlocks strict, std::size_t block) {
  return strict == StrictBlocks::Always || (strict == StrictBlocks::Alternate && block % 2 == 0);
}

struct PackedBlock {
  std::vector<std::uint8_t> entry;
  std::vector<std::uint8_t> bytes;
};

PackedBlock pack_full_block(std::span<const std::uint32_t, kBlock> docs, std::span<const std::uint32_t, kBlock> freqs,
                            std::span<const std::uint8_t, kBlock> norms, std::uint32_t prev_last_doc,
                            RecordOption record, bool want_strict) {
  // A strict block continues from one before 0 when the previous last doc is 0.
  const std::uint32_t strict_initial = prev_last_doc == 0 ? 0xFFFFFFFF : prev_last_doc;
  // A single frequency of 0 turns the whole block plain, since storing it less one would wrap to
  // 0xFFFFFFFF.
  bool strict = want_strict && std::all_of(freqs.begin(), freqs.end(), [](std::uint32_t f) { return f >= 1; });
  for (std::size_t i = 0; strict && i < kBlock; ++i) {
    const std::uint32_t before = i == 0 ? strict_initial : docs[i - 1];
    // Relies on unsigned wraparound: with strict_initial 0xFFFFFFFF and a first doc of 0 the
    // difference is 1. A repeated doc gives 0 and makes the block plain.
    strict = docs[i] - before >= 1;
  }
  const auto gaps = strict ? strict_gaps(docs, strict_initial) : sorted_gaps(docs, prev_last_doc);
  const std::uint8_t doc_width = bit_width_of(gaps);
  std::vector<std::uint32_t> stored_freqs(freqs.begin(), freqs.end());
  if (strict) {
    for (auto& freq : stored_freqs) --freq;
  }
  const bool with_freqs = record != RecordOption::Basic;
  const std::uint8_t tf_width = with_freqs ? bit_width_of(stored_freqs) : 0;

  PackedBlock packed;
  packed.bytes = *pack_block_4x(std::span<const std::uint32_t, kBlock>(gaps.data(), kBlock), doc_width);
  if (with_freqs) {
    const auto tf_bytes = *pack_block_4x(std::span<const std::uint32_t, kBlock>(stored_freqs.data(), kBlock), tf_width);
    packed.bytes.insert(packed.bytes.end(), tf_bytes.begin(), tf_bytes.end());
  }
  put_u32(packed.entry, docs[kBlock - 1]);
  // Widths of u32 values go up to 32, so bit 0x40 is free for the strict flag: a strict block of
  // width 5 writes 0x45.
  packed.entry.push_back(static_cast<std::uint8_t>(doc_width | (strict ? 0x40 : 0)));
  if (!with_freqs) return packed;
  packed.entry.push_back(tf_width);
  if (record == RecordOption::WithFreqsAndPositions) {
    std::uint32_t sum = 0;
    // Sums the real frequencies, not the stored ones, which are one less in a strict block.
    for (const auto freq : freqs) sum += freq;
    put_u32(packed.entry, sum);
  }
  // The fieldnorm id is that of the first doc with the highest frequency, not the highest id in
  // the block. A frequency of 300 is written as 255.
  const auto max_at = static_cast<std::size_t>(std::max_element(freqs.begin(), freqs.end()) - freqs.begin());
  packed.entry.push_back(norms[max_at]);
  packed.entry.push_back(static_cast<std::uint8_t>(std::min<std::uint32_t>(freqs[max_at], 255)));
  return packed;
}

}  // namespace

std::expected<TermInfo, std::string> FieldPostingsWriter::add_term(const TermPostings& term) {
  const std::size_t n = term.docs.size();
  for (std::size_t i = 1; i < n; ++i) {
    // Equal neighbours pass. All checks come before bytes_ is touched, so a refused term leaves
    // the field's bytes as they were.
    if (term.docs[i] < term.docs[i - 1]) return std::unexpected(fmt::format("doc {} is below the doc before it", i));
  }
  if (!term.term_freqs.empty() && term.term_freqs.size() != n) return std::unexpected("one term frequency per doc");
  if (!term.fieldnorm_ids.empty() && term.fieldnorm_ids.size() != n) return std::unexpected("one fieldnorm id per doc");
  std::vector<std::uint32_t> freqs = term.term_freqs.empty() ? std::vector<std::uint32_t>(n, 1) : term.term_freqs;
  std::vector<std::uint8_t> norms = term.fieldnorm_ids.empty() ? std::vector<std::uint8_t>(n, 0) : term.fieldnorm_ids;

  std::vector<std::uint8_t> skip;
  std::vector<std::uint8_t> blocks;
  std::uint32_t prev_last_doc = 0;
  const std::size_t full_blocks = n / kBlock;
  for (std::size_t b = 0; b < full_blocks; ++b) {
    const std::size_t at = b * kBlock;
    const auto packed = pack_full_block(std::span<const std::uint32_t, kBlock>(term.docs.data() + at, kBlock),
                                        std::span<const std::uint32_t, kBlock>(freqs.data() + at, kBlock),
                                        std::span<const std::uint8_t, kBlock>(norms.data() + at, kBlock),
                                        prev_last_doc, record_, wants_strict(strict_, b));
    skip.insert(skip.end(), packed.entry.begin(), packed.entry.end());
    blocks.insert(blocks.end(), packed.bytes.begin(), packed.bytes.end());
    prev_last_doc = term.docs[at + kBlock - 1];
  }
  for (std::size_t i = full_blocks * kBlock; i < n; ++i) {
    // Of 300 docs, two blocks take 256 and 44 land here. These gaps are never stored less one,
    // even after a strict block, and with fewer than 128 docs the first gap is the doc itself.
    append_vint(blocks, term.docs[i] - prev_last_doc);
    prev_last_doc = term.docs[i];
  }
  if (record_ != RecordOption::Basic) {
    for (std::size_t i = full_blocks * kBlock; i < n; ++i) append_vint(blocks, freqs[i]);
  }

  TermInfo info;
  info.doc_freq = static_cast<std::uint32_t>(n);
  info.postings_bytes.start = bytes_.size();
  // A term with fewer than 128 docs has no skip length at all; doc_freq tells which case applies.
  if (full_blocks > 0) append_vint(bytes_, skip.size());
  bytes_.insert(bytes_.end(), skip.begin(), skip.end());
  bytes_.insert(bytes_.end(), blocks.begin(), blocks.end());
  info.postings_bytes.end = bytes_.size();
  return info;
}

std::size_t skip_entry_offset(const std::vector<std::uint8_t>& term_bytes, RecordOption record, std::size_t block) {
  std::size_t vint_len = 0;
  while (vint_len < term_bytes.size() && (term_bytes[vint_len] & 0x80) == 0) ++vint_len;
  // The length VInt ends at the first byte with its high bit set, and the 1 steps over that byte.
  // With a one-byte length and 8-byte entries, block 2 is at 1 + 16 = 17. The term must have a
  // full block, or there is no length to skip.
  return vint_len + 1 + block * entry_size(record);
}

}  // namespace orvalin::kit

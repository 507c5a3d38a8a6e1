/*
 * Packs term infos into blocks, each with a fixed-size meta record and a run of bit-packed rows.
 * The first term of a block lives whole in the meta record, and the other terms are stored as
 * offsets from its starts. write_term_dictionary maps each term to its position through an FST and
 * appends the store, so terms and infos must be in the same order.
 */
#include "tools/engine_kit/termdict/term_info_store_writer.h"

#include <algorithm>
#include <bit>

#include "engine/termdict/term_info_block.h"
#include "tools/engine_kit/termdict/fst_key_compiler.h"

namespace orvalin::kit {
namespace {

void put_le(std::vector<std::uint8_t>& out, std::uint64_t value, unsigned width) {
  for (unsigned k = 0; k < width; ++k) out.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
}

// Gives 0 for the value 0 and 3 for 5; a field of width 0 takes no space in the rows.
unsigned bits_for(std::uint64_t value) { return static_cast<unsigned>(std::bit_width(value)); }

// Fills bytes from the lowest bit and lets values cross byte borders: 5 in 3 bits, then 1 in 2
// bits, gives 0x0D. A new writer starts a fresh byte.
class BitWriter {
 public:
  explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  void write(std::uint64_t value, unsigned width) {
    for (unsigned i = 0; i < width; ++i, ++bit_) {
      if (bit_ % 8 == 0) out_.push_back(0);
      if ((value >> i) & 1) out_.back() |= static_cast<std::uint8_t>(1u << (bit_ % 8));
    }
  }

 private:
  std::vector<std::uint8_t>& out_;
  std::uint64_t bit_ = 0;
};

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> write_term_info_store(const std::vector<TermInfo>& infos) {
  std::vector<std::uint8_t> metas;
  std::vector<std::uint8_t> packed;
  for (std::size_t first = 0; first < infos.size(); first += kTermInfoBlockSize) {
    const std::size_t n = std::min<std::size_t>(kTermInfoBlockSize, infos.size() - first);
    const TermInfo& head = infos[first];
    const TermInfo& last = infos[first + n - 1];
    // Widths start from the block's final ends, because those are packed too, after the last row.
    unsigned pb = bits_for(last.postings_bytes.end - head.postings_bytes.start);
    unsigned qb = bits_for(last.positions_bytes.end - head.positions_bytes.start);
    unsigned db = 0;
    // Starts at the second term, so a gap between two blocks is accepted: each block records its
    // own absolute starts.
    for (std::size_t i = first + 1; i < first + n; ++i) {
      if (infos[i].postings_bytes.start != infos[i - 1].postings_bytes.end ||
          infos[i].positions_bytes.start != infos[i - 1].positions_bytes.end) {
        return std::unexpected("term ranges must follow one another within a block");
      }
      pb = std::max(pb, bits_for(infos[i].postings_bytes.start - head.postings_bytes.start));
      qb = std::max(qb, bits_for(infos[i].positions_bytes.start - head.positions_bytes.start));
      db = std::max(db, bits_for(infos[i].doc_freq));
    }
    const std::uint64_t postings_length = head.postings_bytes.end - head.postings_bytes.start;
    const std::uint64_t positions_length = head.positions_bytes.end - head.positions_bytes.start;
    if (pb > kTermInfoMaxBits || qb > kTermInfoMaxBits || postings_length > UINT32_MAX ||
        positions_length > UINT32_MAX) {
      return std::unexpected("a term-info field does not fit its width");
    }
    // Read before this block's rows are added, so it is the byte offset at which they begin.
    put_le(metas, packed.size(), 8);
    put_le(metas, head.doc_freq, 4);
    put_le(metas, head.postings_bytes.start, 8);
    put_le(metas, postings_length, 4);
    put_le(metas, head.positions_bytes.start, 8);
    put_le(metas, positions_length, 4);
    metas.push_back(static_cast<std::uint8_t>(db));
    metas.push_back(static_cast<std::uint8_t>(pb));
    metas.push_back(static_cast<std::uint8_t>(qb));
    BitWriter bits(packed);
    for (std::size_t i = first + 1; i < first + n; ++i) {
      // Just starts are written, as a term's end is the next term's start. Ranges 100-110 and
      // 110-125 store 10 here and 25 as the final end, each in 5 bits.
      bits.write(infos[i].postings_bytes.start - head.postings_bytes.start, pb);
      bits.write(infos[i].positions_bytes.start - head.positions_bytes.start, qb);
      bits.write(infos[i].doc_freq, db);
    }
    bits.write(last.postings_bytes.end - head.postings_bytes.start, pb);
    bits.write(last.positions_bytes.end - head.positions_bytes.start, qb);
  }
  std::vector<std::uint8_t> out;
  // The meta length and the term count come first; with no terms the store is these 16 bytes, all
  // zero.
  put_le(out, metas.size(), 8);
  put_le(out, infos.size(), 8);
  out.insert(out.end(), metas.begin(), metas.end());
  out.insert(out.end(), packed.begin(), packed.end());
  return out;
}

std::expected<std::vector<std::uint8_t>, std::string> write_term_dictionary(const TermDictionaryInput& input) {
  if (input.terms.size() != input.infos.size()) return std::unexpected("one term info per term is needed");
  std::vector<FstEntry> entries;
  entries.reserve(input.terms.size());
  // The output is the term's index, which is also the index of its info in the store.
  for (std::size_t i = 0; i < input.terms.size(); ++i) entries.push_back({input.terms[i], i});
  auto out = build_fst(entries, input.fst_version);
  if (!out) return out;
  const auto store = write_term_info_store(input.infos);
  if (!store) return store;
  out->insert(out->end(), store->begin(), store->end());
  // Written after the store, so the border between FST and store can be found from the end of the
  // file.
  put_le(*out, store->size(), 8);
  put_le(*out, input.dictionary_version, 4);
  if (input.with_kind_word) put_le(*out, 1, 4);
  return out;
}

}  // namespace orvalin::kit

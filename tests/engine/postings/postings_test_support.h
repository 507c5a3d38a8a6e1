#pragma once
// Helpers of the postings tests: kit-written lists opened over in-memory bytes, and walks that
// collect what the reader gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/postings/block_postings.h"
#include "engine/postings/term_scorer_buffer.h"
#include "tools/engine_kit/postings/postings_writer.h"

namespace orvalin::testing {

inline FileSlice slice_of(const std::vector<std::uint8_t>& bytes) { return FileSlice(OwnedBytes::from_vector(bytes)); }

// One term written alone into a field, with some bytes of other terms around it.
struct WrittenTerm {
  std::vector<std::uint8_t> field_bytes;
  TermInfo info;
};

inline WrittenTerm write_term(const kit::TermPostings& term, RecordOption record,
                              kit::StrictBlocks strict = kit::StrictBlocks::Always) {
  kit::FieldPostingsWriter writer(record, strict);
  writer.add_padding(7);
  auto info = writer.add_term(term);
  EXPECT_TRUE(info.has_value()) << info.error();
  writer.add_padding(5);
  return {writer.bytes(), info.value_or(TermInfo{})};
}

// n ascending docs from `first` with gaps `stride`, or random gaps from 1 to -stride when
// stride is negative.
inline std::vector<std::uint32_t> make_docs(std::size_t n, std::uint32_t first, int stride, unsigned seed = 1) {
  std::mt19937 random(seed);
  std::vector<std::uint32_t> docs;
  std::uint32_t doc = first;
  for (std::size_t i = 0; i < n; ++i) {
    docs.push_back(doc);
    doc += stride > 0 ? static_cast<std::uint32_t>(stride)
                      : 1 + static_cast<std::uint32_t>(random() % static_cast<std::uint32_t>(-stride));
  }
  return docs;
}

inline std::vector<std::uint32_t> make_freqs(std::size_t n, unsigned seed = 2) {
  std::mt19937 random(seed);
  std::vector<std::uint32_t> freqs;
  for (std::size_t i = 0; i < n; ++i) freqs.push_back(1 + random() % (i % 5 == 0 ? 1000 : 4));
  return freqs;
}

// Every doc and (when decoded) term frequency, block by block.
struct Walk {
  std::vector<std::uint32_t> docs;
  std::vector<std::uint32_t> freqs;
};

inline Walk walk_blocks(BlockPostings& postings) {
  Walk walk;
  while (true) {
    const auto docs = block_docs(postings);
    walk.docs.insert(walk.docs.end(), docs.begin(), docs.end());
    // An empty block reads no frequencies and leaves the buffer as it was.
    const auto freqs = block_term_freqs(postings).first(std::min(docs.size(), block_term_freqs(postings).size()));
    walk.freqs.insert(walk.freqs.end(), freqs.begin(), freqs.end());
    if (postings.skip_reader.block_offset == kPastTheEnd) return walk;
    advance_block_postings(postings);
  }
}

inline std::vector<std::uint32_t> walk_batches(BlockPostings& postings) {
  std::vector<std::uint32_t> docs;
  std::uint32_t cursor = 0;
  std::array<DocId, kTermScorerBufferLen> buffer{};
  while (true) {
    const std::size_t count = fill_term_scorer_buffer(postings, cursor, buffer);
    docs.insert(docs.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count));
    if (count < kTermScorerBufferLen) return docs;
  }
}

}  // namespace orvalin::testing

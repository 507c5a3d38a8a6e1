// One term's postings list: a 5-byte head (the field's record option, then the term's document
// count, u32 LE) before the list's bytes, which are the whole field.
#include <algorithm>
#include <array>

#include "base/bytes/byte_reader.h"
#include "engine/postings/block_postings.h"
#include "engine/postings/term_scorer_buffer.h"
#include "tests/fuzz/fuzz_targets.h"

namespace tolvaran::fuzz {

void fuzz_postings(std::span<const std::uint8_t> data) {
  // Shorter inputs lack the full head, and the loads below would read past them.
  if (data.size() < 5) return;
  // Brings any byte into 0 to 2, so 4 counts as 1.
  const auto option = static_cast<orvalin::RecordOption>(data[0] % 3);
  orvalin::TermInfo info;
  // Taken from the input as it stands, so it may disagree with the bytes that follow.
  info.doc_freq = load_u32_le(data.data() + 1);
  data = data.subspan(5);
  info.postings_bytes = {0, data.size()};
  const orvalin::FileSlice field(orvalin::OwnedBytes::from_vector({data.begin(), data.end()}));
  // The division drops a partial block; the 2 makes room for it and one more. For 130 documents
  // the limit is 3.
  const std::size_t max_blocks = info.doc_freq / orvalin::kBlockDocs + 2;
  for (const bool want_freqs : {false, true}) {
    const auto opened = orvalin::open_block_postings(field, option, info, want_freqs);
    if (!opened) continue;
    // Walking changes the state, so each of the three passes starts from its own copy.
    auto walker = *opened;
    for (std::size_t blocks = 0; walker.skip_reader.block_offset != orvalin::kPastTheEnd; ++blocks) {
      fuzz_expect(blocks <= max_blocks, "a postings walk passes its block count");
      fuzz_expect(walker.doc_count <= orvalin::kBlockDocs, "a postings block holds more than 128 docs");
      orvalin::advance_block_postings(walker);
    }
    auto batches = *opened;
    std::uint32_t cursor = 0;
    std::array<orvalin::DocId, orvalin::kTermScorerBufferLen> buffer{};
    // A full buffer means more may follow; the first short one ends the pass.
    for (std::size_t rounds = 0;
         orvalin::fill_term_scorer_buffer(batches, cursor, buffer) == orvalin::kTermScorerBufferLen; ++rounds) {
      fuzz_expect(rounds <= 2 * max_blocks, "postings batches do not end");
    }
    auto seeker = *opened;
    // Targets only rise, as one seeker goes through them all. Most lie past the end of a short
    // list, and the promise must hold there too.
    for (std::uint32_t target = 0; target < 5000; target += 37) {
      const std::size_t slot = orvalin::seek_block_postings(seeker, target);
      // The slot is tested first, so that a bad one is not used as an index.
      fuzz_expect(slot < orvalin::kBlockDocs && seeker.docs[slot] >= target, "a postings seek lands before its target");
    }
    (void)orvalin::block_max_bound(seeker);
  }
}

}  // namespace tolvaran::fuzz

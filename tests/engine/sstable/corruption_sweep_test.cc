// Kit-written SSTables of every index form, plain and zstd, cut at every length and with every
// byte flipped: opening, looking up and streaming them gives values or errors, never a read
// outside the bytes (run under the sanitizers) or a crash.
#include <gtest/gtest.h>

#include "engine/sstable/streamer.h"
#include "tests/engine/sstable/sstable_test_support.h"
#include "tests/support/damage_sweep.h"

namespace orvalin {
namespace {

using testing::Bytes;

std::vector<Bytes> sample_keys() {
  std::vector<Bytes> keys = {Bytes{}};
  for (const char* word : {"a", "ab", "abc", "b", "band", "bandana", "banner", "c", "cab", "cable", "cap", "d"}) {
    keys.push_back(testing::key_of(word));
  }
  keys.push_back(Bytes(20, 'e'));  // an escaped header
  return keys;
}

void exercise(const Bytes& bytes, const std::vector<Bytes>& probes, bool with_values) {
  const auto dictionary = open_sstable_dictionary(testing::slice_of(bytes));
  if (!dictionary) return;
  const SSTableIndex& index = dictionary->index();
  for (const auto& probe : probes) {
    (void)find_sstable_term_ord(*dictionary, probe);
    (void)find_sstable_block_number(index, probe);
  }
  for (std::uint64_t ordinal : {0u, 3u, 100u}) (void)find_sstable_block_of_ordinal(index, ordinal);
  if (const auto* v3 = std::get_if<SSTableIndex::V3>(&index.value)) {
    for (std::uint64_t block = 0; block < 140; ++block) (void)get_block_addr(v3->store, block);
  }
  const auto area = dictionary->block_area().read_bytes();
  if (!area) return;
  if (with_values) {
    SSTableStreamer<ByteRangeValues> streamer(*area);
    while (streamer.advance().value_or(false)) {
    }
  } else {
    SSTableStreamer<EmptyValues> streamer(*area);
    while (streamer.advance().value_or(false)) {
    }
  }
}

TEST(SSTableSweep, CutsAndFlippedBytesNeverReadOutside) {
  const auto keys = sample_keys();
  std::vector<Bytes> probes = keys;
  probes.push_back(testing::key_of("zz"));
  probes.push_back(testing::key_of("bb"));
  std::vector<ByteRange> ranges;
  for (std::uint64_t i = 0; i < keys.size(); ++i) ranges.push_back({i * 10, i * 10 + 10});

  for (const auto form : {kit::SSTableIndexForm::SingleBlock, kit::SSTableIndexForm::V2, kit::SSTableIndexForm::V3}) {
    for (const auto& [zstd, with_values] : {std::pair{false, false}, {false, true}, {true, false}, {true, true}}) {
      // Term dictionaries (no values) and column directories (byte ranges).
      kit::SSTableInput input;
      input.keys = keys;
      if (with_values) input.values = ranges;
      input.options.index = form;
      input.options.zstd_blocks = zstd;
      input.options.block_size = 12;
      const auto written = testing::write_or_fail(input);
      ASSERT_FALSE(written.bytes.empty());
      const auto run = [&](const Bytes& bytes) { exercise(bytes, probes, with_values); };
      tolvaran::testing::for_each_cut(written.bytes, run);
      tolvaran::testing::for_each_flip(written.bytes, run);
    }
  }
}

}  // namespace
}  // namespace orvalin

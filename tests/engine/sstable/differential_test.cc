// Lookups in kit-written dictionaries of random key sets against std::set, over every index
// form, plain and zstd blocks, and index keys that are the blocks' last keys or shorter
// separators; the streamed keys, values and the loaded indexes against what was written.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <set>

#include "engine/sstable/streamer.h"
#include "tests/engine/sstable/sstable_test_support.h"

namespace orvalin {
namespace {

using testing::Bytes;

// Keys over a small alphabet so that they share prefixes, with some over 128 bytes and
// sometimes the empty key.
std::set<Bytes> random_keys(std::size_t count, std::uint32_t seed) {
  // The seed fixes the whole sequence, so a failing case can be repeated with the same keys.
  std::mt19937 rng(seed);
  std::set<Bytes> keys;
  if (seed % 2 == 0) keys.insert(Bytes{});
  // The loop counts distinct keys: a duplicate leaves the set's size unchanged and another key is
  // drawn.
  while (keys.size() < count) {
    // About one key in eight gets 120 to 179 bytes, which falls on both sides of 128; the others
    // get 0 to 11, so an odd seed can yield the empty key too.
    const std::size_t length = rng() % 8 == 0 ? 120 + rng() % 60 : rng() % 12;
    Bytes key(length);
    // About one byte in five may take any value, 0x00 and 0xFF included; the rest are 'a' to 'd',
    // which makes shared prefixes common.
    for (auto& byte : key) byte = static_cast<std::uint8_t>(rng() % 5 == 0 ? rng() % 256 : 'a' + rng() % 4);
    keys.insert(std::move(key));
  }
  return keys;
}

// Gathers probes that hit each key and land just around it, since an ordering mistake shows first
// at a key's near neighbours.
std::vector<Bytes> probes_for(const std::set<Bytes>& keys, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<Bytes> probes = {Bytes{}, Bytes{0xFF, 0xFF}, Bytes(200, 0xFF), testing::key_of("b")};
  for (const auto& key : keys) {
    probes.push_back(key);
    Bytes longer = key;
    // A key with a zero byte appended is its immediate successor in byte order: no other key can
    // sort between the two.
    longer.push_back(0);
    probes.push_back(longer);
    if (!key.empty()) {
      // Dropping the last byte gives a proper prefix, which sorts before the key and may itself be
      // a key.
      probes.emplace_back(key.begin(), key.end() - 1);
      Bytes above = key;
      // At 0xFF the increment would wrap to 0 and give a smaller key, so that probe is left out;
      // the decrement below is guarded at 0 in the same way.
      if (above.back() < 0xFF) {
        ++above.back();
        probes.push_back(above);
      }
      Bytes below = key;
      if (below.back() > 0) {
        --below.back();
        probes.push_back(below);
      }
    }
  }
  // Short random probes of 0 to 5 bytes; 'e' lies just outside the letters the keys favour, so
  // many of these miss.
  for (int i = 0; i < 200; ++i) {
    Bytes key(rng() % 6);
    for (auto& byte : key) byte = static_cast<std::uint8_t>('a' + rng() % 5);
    probes.push_back(key);
  }
  return probes;
}

// The reference answer, which needs sorted, distinct keys because a key's position is its ordinal.
// With keys "b" and "d", probe "b" gives exact 0 and "c" gives next 1. Probe "z" gives next 2 for
// a single block and next with the largest 64-bit value for V2 and V3.
SSTableTermOrd expected_for(const std::vector<Bytes>& keys, const Bytes& probe, kit::SSTableIndexForm form) {
  const auto found = std::lower_bound(keys.begin(), keys.end(), probe);
  const auto ordinal = static_cast<std::uint64_t>(found - keys.begin());
  if (found != keys.end() && *found == probe) return testing::exact(ordinal);
  // Beyond the last key: the index names no block, except the single block, whose scan runs out.
  if (found == keys.end() && form != kit::SSTableIndexForm::SingleBlock) {
    return testing::next(std::numeric_limits<std::uint64_t>::max());
  }
  return testing::next(ordinal);
}

const char* form_name(kit::SSTableIndexForm form) {
  switch (form) {
    case kit::SSTableIndexForm::SingleBlock: return "single block";
    case kit::SSTableIndexForm::V2: return "v2";
    case kit::SSTableIndexForm::V3: return "v3";
  }
  // Reached only if the value is none of the enumerators above.
  return "?";
}

// Each size is written in twelve ways: three index forms, with and without zstd, with and without
// separators. The expected answer depends on the index form alone, so compression and separators
// must not change any result.
TEST(SSTableDifferential, TermOrdinalsMatchAnOrderedSet) {
  const std::pair<std::size_t, std::size_t> sizes[] = {{0, 64}, {1, 64}, {60, 64}, {300, 1}, {1500, 256}};
  for (const auto& [count, block_size] : sizes) {
    const auto key_set = random_keys(count, static_cast<std::uint32_t>(count + block_size));
    // Copying from the set keeps the sorted order that expected_for searches.
    const std::vector<Bytes> keys(key_set.begin(), key_set.end());
    const auto probes = probes_for(key_set, static_cast<std::uint32_t>(count));
    for (const auto form : {kit::SSTableIndexForm::SingleBlock, kit::SSTableIndexForm::V2, kit::SSTableIndexForm::V3}) {
      for (const bool zstd : {false, true}) {
        for (const bool separators : {false, true}) {
          kit::SSTableInput input;
          input.keys = keys;
          input.options.index = form;
          input.options.zstd_blocks = zstd;
          input.options.block_size = block_size;
          input.options.separator_index_keys = separators;
          // Among these sizes only the one-key set has an odd count, so it alone is written with
          // version 1.
          input.options.fst_version = count % 2 == 0 ? 2 : 1;
          const auto written = testing::write_or_fail(input);
          const auto dictionary = testing::open_or_fail(written.bytes);
          ASSERT_TRUE(dictionary.has_value());
          EXPECT_EQ(dictionary->num_terms(), keys.size());
          const std::string where = std::string(form_name(form)) + (zstd ? " zstd" : " plain") +
                                    (separators ? " separators" : "") + ", " + std::to_string(count) + " keys";
          // A sample of the large set's probes; a single-block lookup scans every block.
          const std::size_t stride = count < 300 ? 1 : form == kit::SSTableIndexForm::SingleBlock ? 13 : 3;
          // A key usually adds five probes in a row. Both strides, 3 and 13, share no factor with
          // five, so the sample moves through all the kinds of probe instead of repeating one.
          for (std::size_t p = 0; p < probes.size(); p += stride) {
            const auto& probe = probes[p];
            const auto found = find_sstable_term_ord(*dictionary, probe);
            const auto expected = expected_for(keys, probe, form);
            // The value is compared only after has_value() holds, so a failed lookup is reported
            // through describe and not dereferenced.
            ASSERT_TRUE(found.has_value() && *found == expected)
                << where << ", probe " << ::testing::PrintToString(probe) << ": got " << testing::describe(found)
                << ", want " << testing::describe(expected);
          }
        }
      }
    }
  }
}

// Checks the loaded index directly against the writer's record of blocks and index keys, first its
// stored contents and then lookups by key and by ordinal.
TEST(SSTableDifferential, IndexesFindTheBlocksThatWereWritten) {
  const auto keys = random_keys(2000, 7);
  for (const auto form : {kit::SSTableIndexForm::V2, kit::SSTableIndexForm::V3}) {
    kit::SSTableInput input;
    input.keys.assign(keys.begin(), keys.end());
    input.options.index = form;
    input.options.block_size = 48;
    input.options.separator_index_keys = true;
    const auto written = testing::write_or_fail(input);
    // With fewer blocks the lookups might never cross from one group to the next.
    ASSERT_GT(written.blocks.size(), 2 * kBlocksPerGroup) << "the index spans several groups";
    const auto dictionary = testing::open_or_fail(written.bytes);
    ASSERT_TRUE(dictionary.has_value());
    const SSTableIndex& index = dictionary->index();

    if (const auto* list = std::get_if<SSTableIndex::V2>(&index.value)) {
      ASSERT_EQ(list->blocks.size(), written.blocks.size());
      for (std::size_t b = 0; b < written.blocks.size(); ++b) {
        EXPECT_EQ(list->blocks[b].last_key, written.index_keys[b]);
        EXPECT_EQ(list->blocks[b].address, written.blocks[b]);
      }
    } else {
      const auto& store = std::get<SSTableIndex::V3>(index.value).store;
      // The bound is inclusive so that the last turn asks for one block past the end, which must
      // succeed with an empty optional and not return an error.
      for (std::size_t b = 0; b <= written.blocks.size(); ++b) {
        const auto address = get_block_addr(store, b);
        ASSERT_TRUE(address.has_value()) << address.error().message();
        if (b == written.blocks.size()) {
          EXPECT_FALSE(address->has_value()) << "no block after the last";
        } else {
          EXPECT_EQ(*address, std::optional(written.blocks[b])) << "block " << b;
        }
      }
    }
    for (std::size_t b = 0; b < written.blocks.size(); ++b) {
      // A block's index key is an inclusive upper bound, so looking it up must give that block and
      // not the one after.
      const auto number = find_sstable_block_number(index, written.index_keys[b]);
      ASSERT_TRUE(number.has_value());
      EXPECT_EQ(*number, std::optional<std::uint64_t>(b)) << form_name(form);
      // The ordinal's block: its own first ordinal, and the last ordinal before the next block.
      const std::uint64_t first = written.blocks[b].first_ordinal;
      // If blocks start at ordinals 0, 4 and 9, block 0 ends at 3 and block 1 at 8; the final
      // block ends at the last key's ordinal.
      const std::uint64_t last =
          b + 1 < written.blocks.size() ? written.blocks[b + 1].first_ordinal - 1 : keys.size() - 1;
      for (const std::uint64_t ordinal : {first, last}) {
        const auto block = find_sstable_block_of_ordinal(index, ordinal);
        ASSERT_TRUE(block.has_value()) << block.error().message();
        EXPECT_EQ(*block, b) << form_name(form) << " ordinal " << ordinal;
      }
    }
  }
}

TEST(SSTableDifferential, StreamedColumnDirectoryGivesEveryKeyWithItsRange) {
  const auto keys = random_keys(500, 11);
  std::vector<ByteRange> ranges;
  std::uint64_t offset = 1000;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // Lengths cycle through 0, 100 and so on to 600, so every seventh range is empty. The first
    // three are 1000 to 1000, 1000 to 1100 and 1100 to 1300.
    ranges.push_back({offset, offset + i % 7 * 100});
    // Each range starts where the previous one ended, so the values are contiguous and never
    // decrease.
    offset = ranges.back().end;
  }
  for (const bool zstd : {false, true}) {
    kit::SSTableInput input;
    input.keys.assign(keys.begin(), keys.end());
    input.values = ranges;
    input.options.zstd_blocks = zstd;
    input.options.block_size = 200;
    const auto written = testing::write_or_fail(input);
    const auto dictionary = testing::open_or_fail(written.bytes);
    ASSERT_TRUE(dictionary.has_value());
    const auto area = dictionary->block_area().read_bytes();
    ASSERT_TRUE(area.has_value());
    SSTableStreamer<ByteRangeValues> streamer(*area);
    // The set iterator moves in step with i, so key, range and ordinal all describe the same
    // entry.
    auto key = keys.begin();
    for (std::size_t i = 0; i < keys.size(); ++i, ++key) {
      // The streamer is advanced before the first read too. The result carries an error or a flag,
      // and both are checked before the key is used.
      const auto more = streamer.advance();
      ASSERT_TRUE(more.has_value() && *more) << i;
      EXPECT_EQ(Bytes(streamer.key().begin(), streamer.key().end()), *key);
      EXPECT_EQ(streamer.value(), ranges[i]);
      EXPECT_EQ(streamer.ordinal(), i);
    }
    // One more step after the last key must report a normal end, false without an error.
    const auto end = streamer.advance();
    ASSERT_TRUE(end.has_value());
    EXPECT_FALSE(*end);
  }
}

}  // namespace
}  // namespace orvalin

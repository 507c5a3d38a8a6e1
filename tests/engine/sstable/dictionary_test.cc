// Opening SSTable dictionaries and looking terms up: hand-written bytes for the literal forms,
// kit-written dictionaries with damaged footers and indexes, and the version-3 block groups.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "tests/engine/sstable/sstable_test_support.h"

namespace orvalin {
namespace {

using testing::Bytes;
using testing::exact;
using testing::key_of;
using testing::next;

constexpr std::uint64_t kBeyond = std::numeric_limits<std::uint64_t>::max();

// Plain blocks over the given payloads, then the version-3 index with no FST (one block over
// the whole block area) and the footer.
Bytes single_block_dictionary(const std::vector<Bytes>& payloads, std::uint64_t num_terms) {
  Bytes out;
  for (const auto& payload : payloads) {
    const auto block = kit::frame_block(payload, {});
    out.insert(out.end(), block->begin(), block->end());
  }
  const std::uint64_t index_offset = out.size();
  out.insert(out.end(), 8, 0);
  kit::append_sstable_footer(out, index_offset, num_terms, 3);
  return out;
}

void put_u64_at(Bytes& bytes, std::size_t at, std::uint64_t value) { std::memcpy(bytes.data() + at, &value, 8); }
std::uint64_t u64_at(const Bytes& bytes, std::size_t at) {
  std::uint64_t value;
  std::memcpy(&value, bytes.data() + at, 8);
  return value;
}

kit::WrittenSSTable written_of(std::vector<std::string> words, kit::SSTableIndexForm form, std::size_t block_size = 4096) {
  kit::SSTableInput input;
  for (const auto& word : words) input.keys.push_back(key_of(word));
  input.options.index = form;
  input.options.block_size = block_size;
  return testing::write_or_fail(input);
}

void expect_lookups(const SSTableDictionary& dictionary,
                    const std::vector<std::pair<std::string, SSTableTermOrd>>& cases, const std::string& where) {
  for (const auto& [key, expected] : cases) {
    const auto found = find_sstable_term_ord(dictionary, key_of(key));
    EXPECT_TRUE(found.has_value() && *found == expected)
        << where << ", key \"" << key << "\": got " << testing::describe(found) << ", want " << testing::describe(expected);
  }
}

TEST(SSTableDictionary, HeaderNibblesAndTheEscapeByHand) {
  // "abc"; "abcd" written with the escape (P = 3, S = 1); "axy" with the header byte 0x21
  // (P = 1, S = 2).
  const Bytes payload = {0x30, 'a', 'b', 'c', 0x01, 0x03, 0x01, 'd', 0x21, 'x', 'y'};
  const auto dictionary = testing::open_or_fail(single_block_dictionary({payload}, 3));
  ASSERT_TRUE(dictionary.has_value());
  EXPECT_EQ(dictionary->num_terms(), 3u);
  expect_lookups(*dictionary,
                 {{"abc", exact(0)}, {"abcd", exact(1)}, {"axy", exact(2)}, {"abcc", next(1)}, {"ab", next(0)},
                  {"ax", next(2)}, {"axyz", next(3)}, {"b", next(3)}, {"", next(0)}},
                 "by hand");
}

TEST(SSTableDictionary, WordListLookupsOverEveryIndexForm) {
  const std::vector<std::string> words = {"apple", "apply", "banana", "band", "bandana"};
  const std::vector<std::pair<std::string, SSTableTermOrd>> common = {
      {"band", exact(3)}, {"applz", next(2)}, {"appl", next(0)}, {"", next(0)}, {"apple", exact(0)},
      {"bandana", exact(4)}};
  for (const auto form : {kit::SSTableIndexForm::SingleBlock, kit::SSTableIndexForm::V2, kit::SSTableIndexForm::V3}) {
    const auto dictionary = testing::open_or_fail(written_of(words, form).bytes);
    ASSERT_TRUE(dictionary.has_value());
    expect_lookups(*dictionary, common, "common");
    // Beyond the last key the single block's scan runs out; the real indexes name no block.
    const auto beyond = form == kit::SSTableIndexForm::SingleBlock ? next(5) : next(kBeyond);
    expect_lookups(*dictionary, {{"zzz", beyond}, {"bandanas", beyond}}, "beyond");
  }
  // The empty key stored first is an exact hit.
  const auto with_empty = testing::open_or_fail(written_of({"", "a"}, kit::SSTableIndexForm::V3).bytes);
  ASSERT_TRUE(with_empty.has_value());
  expect_lookups(*with_empty, {{"", exact(0)}, {"a", exact(1)}, {"0", next(1)}}, "empty key");
}

TEST(SSTableDictionary, SingleBlockFormScansEveryBlockStartingEachAfresh) {
  // One key per block: "aa" | "aab" | "ac". The second block's first key shares nothing with the
  // first block's by its header, yet sorts below "ab".
  const auto written = written_of({"aa", "aab", "ac"}, kit::SSTableIndexForm::SingleBlock, 1);
  ASSERT_EQ(written.blocks.size(), 3u);
  const auto dictionary = testing::open_or_fail(written.bytes);
  ASSERT_TRUE(dictionary.has_value());
  expect_lookups(*dictionary, {{"ab", next(2)}, {"aab", exact(1)}, {"ac", exact(2)}, {"ad", next(3)}}, "three blocks");
}

TEST(SSTableDictionary, SeparatorIndexKeysLeadAboveABlocksLastKey) {
  kit::SSTableInput input;
  input.keys = {key_of("aa"), key_of("ab"), key_of("ca"), key_of("cb")};
  input.options.block_size = 5;  // two keys per block
  input.options.separator_index_keys = true;
  for (const auto form : {kit::SSTableIndexForm::V2, kit::SSTableIndexForm::V3}) {
    input.options.index = form;
    const auto written = testing::write_or_fail(input);
    ASSERT_EQ(written.index_keys.front(), key_of("b"));
    const auto dictionary = testing::open_or_fail(written.bytes);
    ASSERT_TRUE(dictionary.has_value());
    // "abc" and "b" lie above block 0's last key but not above its index key "b": the scan runs
    // out and answers with the block's first ordinal plus its key count.
    expect_lookups(*dictionary, {{"abc", next(2)}, {"b", next(2)}, {"ba", next(2)}, {"cb", exact(3)}}, "separators");
  }
}

struct OpenFailure {
  const char* name;
  Bytes bytes;
  IoErrorKind kind;
  std::string message;
};

void expect_open_failures(const std::vector<OpenFailure>& cases) {
  for (const auto& c : cases) {
    const auto opened = open_sstable_dictionary(testing::slice_of(c.bytes));
    ASSERT_FALSE(opened.has_value()) << c.name;
    EXPECT_EQ(opened.error().kind(), c.kind) << c.name;
    EXPECT_EQ(opened.error().message(), c.message) << c.name;
  }
}

TEST(SSTableDictionary, FootersThatDoNotOpen) {
  const Bytes good = single_block_dictionary({{0x30, 'a', 'b', 'c'}}, 1);
  const auto with_version = [&](std::uint32_t version) {
    Bytes bytes = good;
    std::memcpy(bytes.data() + bytes.size() - 4, &version, 4);
    return bytes;
  };
  Bytes offset_beyond = good;
  put_u64_at(offset_beyond, offset_beyond.size() - 20, offset_beyond.size() - 19);
  Bytes short_v3_index = good;  // the index region holds 7 bytes
  put_u64_at(short_v3_index, short_v3_index.size() - 20, u64_at(good, good.size() - 20) + 1);
  expect_open_failures({
      {"version 1", with_version(1), IoErrorKind::Other, "Unsupported sstable version, expected one of [2, 3], found 1"},
      {"version 4", with_version(4), IoErrorKind::Other, "Unsupported sstable version, expected one of [2, 3], found 4"},
      {"shorter than the footer", Bytes(good.end() - 19, good.end()), IoErrorKind::InvalidData, "SSTable corruption"},
      {"index offset beyond the body", offset_beyond, IoErrorKind::InvalidData, "SSTable corruption"},
      {"version-3 index without its FST length", short_v3_index, IoErrorKind::InvalidData, "SSTable corruption"},
  });
}

TEST(SSTableDictionary, DamagedIndexesDoNotOpen) {
  const auto v3 = written_of({"apple", "apply", "banana", "band", "bandana"}, kit::SSTableIndexForm::V3, 8);
  const std::size_t index_at = v3.index_offset;
  const std::size_t fst_length_at = v3.bytes.size() - 28;
  const std::uint64_t fst_length = u64_at(v3.bytes, fst_length_at);
  const auto patched = [&](std::size_t at, std::uint64_t value) {
    Bytes bytes = v3.bytes;
    put_u64_at(bytes, at, value);
    return bytes;
  };
  const std::size_t body_length = v3.bytes.size() - 20 - 8 - index_at;

  // Version 2: hand-made index blocks over one data block [0, 9) holding "abc".
  Bytes data = *kit::frame_block({0x30, 'a', 'b', 'c'}, {});
  const auto v2_with_index = [&](const std::vector<Bytes>& index_payloads, const Bytes& raw_tail = {}) {
    Bytes bytes = data;
    for (const auto& payload : index_payloads) {
      const auto block = kit::frame_block(payload, {});
      bytes.insert(bytes.end(), block->begin(), block->end());
    }
    bytes.insert(bytes.end(), raw_tail.begin(), raw_tail.end());
    kit::append_sstable_footer(bytes, data.size(), 1, 2);
    return bytes;
  };
  {  // the sound hand-made index opens and finds the key
    const auto dictionary = testing::open_or_fail(v2_with_index({{1, 0, 9, 0, 0x30, 'a', 'b', 'c'}}));
    ASSERT_TRUE(dictionary.has_value());
    expect_lookups(*dictionary, {{"abc", exact(0)}, {"abd", next(kBeyond)}}, "hand-made v2");
  }
  expect_open_failures({
      {"FST length beyond the index", patched(fst_length_at, body_length + 1), IoErrorKind::InvalidData,
       "SSTable corruption"},
      {"FST shorter than 32 bytes", patched(fst_length_at, 16), IoErrorKind::InvalidData, "SSTable corruption"},
      {"FST version 3", patched(index_at, 3), IoErrorKind::InvalidData, "SSTable corruption"},
      {"FST root 0 in more than 32 bytes", patched(index_at + fst_length - 8, 0), IoErrorKind::InvalidData,
       "SSTable corruption"},
      {"group metas beyond the index", patched(index_at + fst_length, body_length - fst_length - 7),
       IoErrorKind::InvalidData, "SSTable corruption"},
      {"v2 value section cut inside a number", v2_with_index({{1, 0, 0x89}}), IoErrorKind::InvalidData,
       "SSTable corruption"},
      {"v2 key entry cut inside its escape", v2_with_index({{1, 0, 9, 0, 0x01, 0x00, 0x83}}), IoErrorKind::InvalidData,
       "SSTable corruption"},
      {"v2 more keys than values", v2_with_index({{1, 0, 9, 0, 0x30, 'a', 'b', 'c', 0x10, 'd'}}),
       IoErrorKind::InvalidData, "SSTable corruption"},
      {"v2 index block cut short", v2_with_index({{1, 0, 9, 0, 0x30, 'a', 'b', 'c'}}, {9, 0, 0, 0, 0, 1}),
       IoErrorKind::InvalidData, "SSTable corruption"},
  });
}

TEST(SSTableDictionary, DamagedBlocksAndIndexesFailTheLookupNotTheDictionary) {
  const auto written = written_of({"apple", "apply", "banana", "band", "bandana"}, kit::SSTableIndexForm::V3, 1);
  ASSERT_EQ(written.blocks.size(), 5u);

  // Group metas cut to 20 bytes: the FST still names blocks, but none has an address. That is
  // damage, not "beyond the last key".
  {
    Bytes bytes = written.bytes;
    const std::uint64_t fst_length = u64_at(bytes, bytes.size() - 28);
    put_u64_at(bytes, written.index_offset + fst_length, 20);
    const auto dictionary = testing::open_or_fail(bytes);
    ASSERT_TRUE(dictionary.has_value());
    const auto found = find_sstable_term_ord(*dictionary, key_of("band"));
    ASSERT_FALSE(found.has_value());
    EXPECT_EQ(found.error().message(), "SSTable corruption");
    expect_lookups(*dictionary, {{"zzz", next(kBeyond)}}, "beyond stays beyond");
  }
  // A block whose payload is cut inside a key: the lookup of that block fails, others work.
  {
    Bytes bytes = written.bytes;
    const BlockAddress band = written.blocks[3];
    bytes[band.start + 5] = 0x50;  // "band" claims a suffix of 5 bytes in a payload of 5
    const auto dictionary = testing::open_or_fail(bytes);
    ASSERT_TRUE(dictionary.has_value());
    const auto found = find_sstable_term_ord(*dictionary, key_of("band"));
    ASSERT_FALSE(found.has_value());
    EXPECT_EQ(found.error().kind(), IoErrorKind::InvalidData);
    expect_lookups(*dictionary, {{"banana", exact(2)}, {"bandana", exact(4)}}, "after a failed lookup");
  }
  // A version-2 address reaching beyond the block area.
  {
    Bytes bytes = *kit::frame_block({0x30, 'a', 'b', 'c'}, {});
    const auto index = kit::frame_block({1, 0, 10, 0, 0x30, 'a', 'b', 'c'}, {});
    bytes.insert(bytes.end(), index->begin(), index->end());
    kit::append_sstable_footer(bytes, 9, 1, 2);
    const auto dictionary = testing::open_or_fail(bytes);
    ASSERT_TRUE(dictionary.has_value());
    const auto found = find_sstable_term_ord(*dictionary, key_of("abc"));
    ASSERT_FALSE(found.has_value());
    EXPECT_EQ(found.error().message(), "SSTable corruption");
  }
}

// A block long enough that its entries are passed several at a time: keys "k000" to "k039"
// (after the first, each shares "k0" or "k" and adds two bytes or three). The answers of a plain
// block and the errors of a damaged header must not depend on where in such a run an entry
// falls, so each case is tried at every one of the first entries.
TEST(SSTableDictionary, LongRunsOfEntriesAnswerAndFailAsSingleEntriesDo) {
  constexpr int kKeys = 40;
  const auto key_at = [](int i) {
    std::string key = "k000";
    key[2] = static_cast<char>('0' + i / 10);
    key[3] = static_cast<char>('0' + i % 10);
    return key;
  };
  const auto payload_with = [&](int escaped, int damaged) {
    Bytes payload;
    std::string previous;
    for (int i = 0; i < kKeys; ++i) {
      const std::string key = key_at(i);
      std::size_t prefix = 0;
      while (prefix < previous.size() && previous[prefix] == key[prefix]) ++prefix;
      const Bytes suffix(key.begin() + static_cast<std::ptrdiff_t>(prefix), key.end());
      if (i == escaped) {
        payload.insert(payload.end(), {0x01, static_cast<std::uint8_t>(prefix), static_cast<std::uint8_t>(suffix.size())});
        payload.insert(payload.end(), suffix.begin(), suffix.end());
      } else {
        kit::append_key_entry(payload, prefix, suffix);
      }
      // A shared prefix longer than the previous key (4 bytes): damaged data.
      if (i == damaged) payload[payload.size() - suffix.size() - 1] = static_cast<std::uint8_t>((suffix.size() << 4) | 5);
      previous = key;
    }
    return payload;
  };
  for (int at = 1; at < 12; ++at) {
    const std::string where = "entry " + std::to_string(at);
    {
      const auto dictionary = testing::open_or_fail(single_block_dictionary({payload_with(at, -1)}, kKeys));
      ASSERT_TRUE(dictionary.has_value());
      expect_lookups(*dictionary,
                     {{key_at(at), exact(static_cast<std::uint64_t>(at))},
                      {key_at(at + 1), exact(static_cast<std::uint64_t>(at + 1))},
                      {key_at(kKeys - 1), exact(kKeys - 1)},
                      {key_at(at) + "0", next(static_cast<std::uint64_t>(at + 1))},
                      {"k01", next(10)},
                      {"l", next(kKeys)}},
                     "escaped " + where);
    }
    const auto dictionary = testing::open_or_fail(single_block_dictionary({payload_with(-1, at)}, kKeys));
    ASSERT_TRUE(dictionary.has_value());
    expect_lookups(*dictionary, {{key_at(at - 1), exact(static_cast<std::uint64_t>(at - 1))}}, "before damaged " + where);
    for (const std::string& key : {key_at(at), key_at(kKeys - 1), std::string("l")}) {
      const auto found = find_sstable_term_ord(*dictionary, key_of(key));
      ASSERT_FALSE(found.has_value()) << "damaged " << where << ", key " << key;
      EXPECT_EQ(found.error().message(), "SSTable corruption");
    }
  }
}

TEST(SSTableBlockGroups, GroupMetasAndPackedEntries) {
  std::vector<std::string> words;
  for (int i = 0; i < 129; ++i) words.push_back(std::string("key") + std::to_string(1000 + i));
  const auto written = written_of(words, kit::SSTableIndexForm::V3, 1);
  ASSERT_EQ(written.blocks.size(), 129u);
  const auto dictionary = testing::open_or_fail(written.bytes);
  ASSERT_TRUE(dictionary.has_value());
  const auto& store = std::get<SSTableIndex::V3>(dictionary->index().value).store;
  ASSERT_EQ(store.group_count(), 2u);

  // Group 1's meta at byte 36 gives block 128 directly; the group holds n + 1 = 1 block.
  const BlockGroupMeta meta = BlockGroupMeta::read(store.group_metas().data() + 36);
  EXPECT_EQ(meta.last_block, 0u);
  EXPECT_EQ(meta.reference_start, written.blocks[128].start);
  EXPECT_EQ(meta.reference_first_ordinal, 128u);
  const auto block_128 = get_block_addr(store, 128);
  ASSERT_TRUE(block_128.has_value());
  EXPECT_EQ(*block_128, std::optional(written.blocks[128]));
  const auto block_129 = get_block_addr(store, 129);
  ASSERT_TRUE(block_129.has_value());
  EXPECT_FALSE(block_129->has_value());

  // The whole bit layout, by hand: group 0 blocks of 8 bytes, one key each. Widths of 3 bits;
  // entry j holds (end of block j, first ordinal of block j + 1) around a slope of 8 and 1.
  BlockGroupMeta by_hand{0, 100, 50, 8, 1, 3, 3, 2};
  // Deviations 0 (biased to 4) everywhere except block 1's end, one byte further (5).
  //   entry 0: R = 4, O = 4; entry 1: R = 5, O = 4; entry 2: R = 4, O = 4
  //   bits: 100 100 | 101 100 | 100 100 (least significant first)
  const std::uint64_t packed = 4 | 4 << 3 | 5 << 6 | 4 << 9 | 4 << 12 | 4 << 15;
  const Bytes entries = {static_cast<std::uint8_t>(packed), static_cast<std::uint8_t>(packed >> 8),
                         static_cast<std::uint8_t>(packed >> 16)};
  const std::pair<std::uint64_t, std::optional<BlockAddress>> expected[] = {
      {0, BlockAddress{100, 108, 50}}, {1, BlockAddress{108, 117, 51}}, {2, BlockAddress{117, 124, 52}}, {3, std::nullopt}};
  for (const auto& [i, address] : expected) {
    const auto decoded = decode_block_addr(by_hand, entries, i);
    ASSERT_TRUE(decoded.has_value()) << i;
    EXPECT_EQ(*decoded, address) << i;
  }
  // Entries too short for block 2's range value.
  const auto cut = decode_block_addr(by_hand, Bytes(entries.begin(), entries.begin() + 1), 2);
  ASSERT_TRUE(cut.has_value());
  EXPECT_FALSE(cut->has_value());
}

TEST(SSTableBlockGroups, WidthsOfZeroOrAbove56AreRefused) {
  const Bytes entries(64, 0xAB);
  struct Case {
    std::uint8_t range_width;
    std::uint8_t ordinal_width;
    std::uint64_t block;
    const char* error;  // none: decodes
  };
  const Case cases[] = {
      {57, 8, 0, "assertion failed: num_bits <= 56"}, {0, 8, 0, "SSTable corruption"},
      {8, 57, 0, nullptr},  // block 0 reads no ordinal value
      {8, 57, 1, "assertion failed: num_bits <= 56"}, {8, 0, 1, "SSTable corruption"},
      {56, 56, 1, nullptr},
  };
  for (const auto& c : cases) {
    const BlockGroupMeta meta{0, 0, 0, 10, 1, c.ordinal_width, c.range_width, 3};
    const auto decoded = decode_block_addr(meta, entries, c.block);
    if (c.error == nullptr) {
      EXPECT_TRUE(decoded.has_value() && decoded->has_value()) << int(c.range_width) << "/" << int(c.ordinal_width);
    } else {
      ASSERT_FALSE(decoded.has_value()) << int(c.range_width) << "/" << int(c.ordinal_width);
      EXPECT_EQ(decoded.error().message(), c.error);
    }
  }
}

}  // namespace
}  // namespace orvalin

/*
 * Checks the term dictionary end to end: the FST maps a term to its ordinal, and the term info
 * store maps that ordinal to a document frequency and two byte ranges. Generated terms are written
 * by the kit, opened with open_term_dictionary and read back through lookup_fst_key followed by
 * get_term_info. The bytes are laid out as FST, store, 8-byte store length and 4-byte version, and
 * the damage tests compute their offsets from the end of that layout. They separate the faults
 * that stop a dictionary from opening from those that appear only when a term is read.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "engine/termdict/fst_lookup.h"
#include "engine/termdict/term_dictionary.h"
#include "tests/engine/termdict/fst_test_support.h"
#include "tools/engine_kit/termdict/term_info_store_writer.h"

namespace orvalin {
namespace {

using testing::collect;
using testing::Key;
using testing::key_of;

std::vector<std::uint8_t> le(std::uint64_t v, int width) {
  std::vector<std::uint8_t> out;
  // Shifting a 64-bit value by 64 or more is undefined, so bytes from the ninth on are written as
  // zero directly. This lets le(0, 16) stand for a run of 16 zero bytes.
  for (int k = 0; k < width; ++k) out.push_back(k < 8 ? static_cast<std::uint8_t>(v >> (8 * k)) : 0);
  return out;
}

FileSlice slice_of(std::vector<std::uint8_t> bytes) { return FileSlice(OwnedBytes::from_vector(std::move(bytes))); }

std::vector<std::uint8_t> bytes_of(const FileSlice& slice) {
  const auto bytes = slice.read_bytes();
  EXPECT_TRUE(bytes.has_value());
  const auto span = bytes->as_slice();
  return {span.begin(), span.end()};
}

// Terms with contiguous postings and positions; every third block has doc_freq 0 after its
// first term (a zero-width field), and some terms have empty ranges.
kit::TermDictionaryInput sample_input(std::size_t count, std::uint64_t seed, std::uint64_t fst_version = 2) {
  std::mt19937_64 rng(seed);
  std::set<Key> terms;
  // Drawing goes on until there are count distinct terms, since the set drops repeats. It also
  // sorts them, so the index of a term in input.terms is its ordinal.
  while (terms.size() < count) {
    Key term(1 + rng() % 9);
    for (auto& b : term) b = static_cast<std::uint8_t>('a' + rng() % 26);
    terms.insert(term);
  }
  kit::TermDictionaryInput input;
  input.fst_version = fst_version;
  input.terms.assign(terms.begin(), terms.end());
  // The postings start at 1000 to 1999 rather than at zero, so a reader that loses the base offset
  // of a block returns wrong ranges.
  std::uint64_t postings = 1000 + rng() % 1000;
  std::uint64_t positions = rng() % 5;
  for (std::size_t i = 0; i < count; ++i) {
    TermInfo info;
    // Blocks hold 256 terms. Block 2 covers ordinals 512 to 767: 512 gets a frequency of at least
    // 1, and 513 to 767 get 0.
    const bool zero_block = (i / 256) % 3 == 2;
    info.doc_freq = zero_block && i % 256 != 0 ? 0 : static_cast<std::uint32_t>(1 + rng() % 5000);
    const std::uint64_t postings_length = rng() % 7 == 0 ? 0 : rng() % 4000;
    const std::uint64_t positions_length = rng() % 3000;
    // Each range begins where the previous term's ended. A length of 0 gives equal ends, and the
    // next term then starts at the same offset.
    info.postings_bytes = {postings, postings + postings_length};
    info.positions_bytes = {positions, positions + positions_length};
    postings += postings_length;
    positions += positions_length;
    input.infos.push_back(info);
  }
  return input;
}

std::vector<std::uint8_t> write(const kit::TermDictionaryInput& input) {
  auto bytes = kit::write_term_dictionary(input);
  EXPECT_TRUE(bytes.has_value()) << bytes.error();
  return bytes.value_or(std::vector<std::uint8_t>{});
}

TEST(EmptyTermDictionary, IsTheSixtyThreeByteVectorAndHoldsNothing) {
  std::vector<std::uint8_t> expected = le(2, 8);
  // The first 35 bytes are the FST without keys, whose root address is 18. Then come a 16-byte
  // store header of zeroes, the store length 16 and the version 1: 35 + 16 + 8 + 4 = 63.
  for (const auto& part : {le(0, 8), le(0, 3), le(0, 8), le(18, 8), le(0, 16), le(16, 8), le(1, 4)}) {
    expected.insert(expected.end(), part.begin(), part.end());
  }
  const FileSlice empty = build_empty_term_dictionary();
  EXPECT_EQ(bytes_of(empty), expected);
  EXPECT_EQ(bytes_of(build_empty_term_dictionary()), expected);  // made once, shared

  const auto dictionary = open_term_dictionary(empty);
  ASSERT_TRUE(dictionary.has_value()) << dictionary.error().message();
  EXPECT_EQ(dictionary->num_terms(), 0u);
  EXPECT_FALSE(lookup_fst_key(dictionary->fst(), {}).value().found);
  EXPECT_FALSE(lookup_fst_key(dictionary->fst(), key_of("a")).value().found);
  FstStream all(dictionary->fst(), FstBound::unbounded(), FstBound::unbounded());
  EXPECT_TRUE(collect(all).empty());
  EXPECT_FALSE(get_term_info(*dictionary, 0).has_value());
}

// Every term is found with its ordinal, and every ordinal reads back its info: ordinals 0, 255
// and 256 among them, a last block of one term (769 terms), both FST versions.
TEST(TermDictionary, LookupsAndTermInfosAgreeWithTheWrittenTerms) {
  // The counts lie on both sides of the 256-term block boundary. 769 is 3 * 256 + 1, so its last
  // block holds a single term, and from 769 on the block with zero frequencies is complete.
  for (const std::size_t count : {1u, 255u, 256u, 257u, 769u, 1000u}) {
    for (const std::uint64_t fst_version : {1u, 2u}) {
      const auto input = sample_input(count, count * 31 + fst_version, fst_version);
      const auto dictionary = open_term_dictionary(slice_of(write(input)));
      ASSERT_TRUE(dictionary.has_value()) << dictionary.error().message();
      ASSERT_EQ(dictionary->num_terms(), count);
      for (std::size_t ordinal = 0; ordinal < count; ++ordinal) {
        const auto found = lookup_fst_key(dictionary->fst(), input.terms[ordinal]);
        ASSERT_TRUE(found.has_value() && found->found);
        ASSERT_EQ(found->output, ordinal);
        // The ordinal passed on is the one the FST returned, so the two halves are tested as a
        // lookup uses them.
        const auto info = get_term_info(*dictionary, found->output);
        ASSERT_TRUE(info.has_value()) << info.error().message;
        ASSERT_EQ(*info, input.infos[ordinal]) << "ordinal " << ordinal << " of " << count;
      }
      // An ordinal at or beyond the term count is an error, not a neighbour's info.
      for (const std::uint64_t beyond : {std::uint64_t{count}, std::uint64_t{count} + 1, ~std::uint64_t{0}}) {
        const auto info = get_term_info(*dictionary, beyond);
        ASSERT_FALSE(info.has_value());
        EXPECT_STREQ(info.error().message, "term ordinal at or beyond the term count");
      }
      EXPECT_EQ(dictionary_corruption_error(get_term_info(*dictionary, count).error()).message(),
                "Data corrupted: 'Data corruption: term ordinal at or beyond the term count.'");
    }
  }
}

// The kind word, the tail and the FST are checked with the messages the engine reports.
TEST(TermDictionary, KindVersionAndFstFailures) {
  const auto empty = bytes_of(build_empty_term_dictionary());
  // The kind word goes after the complete 63-byte dictionary. check_dictionary_kind reads these
  // last 4 bytes and returns the slice without them, so its length is 63 again.
  const auto with_kind = [&](std::uint32_t kind) {
    auto bytes = empty;
    const auto word = le(kind, 4);
    bytes.insert(bytes.end(), word.begin(), word.end());
    return slice_of(bytes);
  };
  const auto fst_kind = check_dictionary_kind(with_kind(1));
  ASSERT_TRUE(fst_kind.has_value());
  EXPECT_EQ(fst_kind->len(), 63u);
  const auto sstable = check_dictionary_kind(with_kind(2));
  ASSERT_FALSE(sstable.has_value());
  EXPECT_EQ(sstable.error().message(), "Unsupported dictionary type, compiled orvalin with Fst, but got SSTable");
  EXPECT_EQ(sstable.error().kind(), IoErrorKind::Other);
  EXPECT_EQ(check_dictionary_kind(with_kind(0)).error().message(), "Unsupported dictionary type, found 0");
  // Three bytes cannot hold the 4-byte kind word, so this is a read error and not an unsupported
  // kind.
  EXPECT_EQ(check_dictionary_kind(slice_of({1, 0, 0})).error().message(), "failed to fill whole buffer");
  EXPECT_EQ(fmt_dictionary_kind(1), "Fst");
  EXPECT_EQ(fmt_dictionary_kind(7), "SSTable");

  auto version_two = empty;
  // 63 - 4 = 59 is the lowest byte of the little-endian version word.
  version_two[59] = 2;
  EXPECT_EQ(open_term_dictionary(slice_of(version_two)).error().message(), "Unsupported fst version, expected 1, found 2");

  // A dictionary whose FST part is 31 bytes.
  std::vector<std::uint8_t> short_fst(31, 0);
  for (const auto& part : {le(0, 16), le(16, 8), le(1, 4)}) short_fst.insert(short_fst.end(), part.begin(), part.end());
  const auto corrupted = open_term_dictionary(slice_of(short_fst));
  ASSERT_FALSE(corrupted.has_value());
  EXPECT_EQ(corrupted.error().kind(), IoErrorKind::InvalidData);
  EXPECT_EQ(corrupted.error().message(),
            "Fst data is corrupted: Fst(Error opening FST: An unknown error occurred. This usually means you're "
            "trying\nto read data that isn't actually an encoded FST.)");

  // One byte short of the 12-byte tail.
  EXPECT_EQ(open_term_dictionary(slice_of(std::vector<std::uint8_t>(11, 0))).error().message(),
            "failed to fill whole buffer");
}

// Store lengths and block metas are checked when the dictionary opens.
TEST(TermDictionary, DamagedStoreLengthsAreRefused) {
  const auto bytes = write(sample_input(300, 5));
  // The tail is the store length (8 bytes) and the version (4). Going back by the store length
  // from there gives the start of the store, whose header holds the length of the metas and then
  // the term count, 8 bytes each.
  const std::size_t tail = bytes.size() - 12;
  const std::uint64_t store_length = *tolvaran::read_u64_le(bytes, tail);
  const std::size_t store = tail - store_length;
  struct Case {
    const char* what;
    std::size_t offset;
    std::uint64_t value;
  };
  // 300 terms take two blocks, so metas of 39 bytes do not suffice, and 600 terms would take three
  // where the metas describe two. For the largest count, rounding up by adding 255 wraps to 254,
  // which divides down to zero blocks.
  const std::vector<Case> cases = {
      {"store longer than the bytes before the tail", tail, bytes.size()},
      {"store shorter than its header", tail, 15},
      {"metas longer than the store", store, 1u << 20},
      {"metas for fewer blocks than the term count needs", store, 39},
      {"term count beyond the metas", store + 8, 600},
      {"term count that overflows the block count", store + 8, ~std::uint64_t{0}},
  };
  for (const auto& c : cases) {
    auto damaged = bytes;
    const auto value = le(c.value, 8);
    // Every case starts from a fresh copy and overwrites just one 8-byte field.
    std::copy(value.begin(), value.end(), damaged.begin() + static_cast<std::ptrdiff_t>(c.offset));
    EXPECT_FALSE(open_term_dictionary(slice_of(damaged)).has_value()) << c.what;
  }
}

// Widths over 56 bits, and packed bits beyond the store, are errors when a term is read.
TEST(TermInfoBlocks, DamagedBlocksAreErrorsWhenRead) {
  const auto input = sample_input(300, 9);
  const auto store = kit::write_term_info_store(input.infos);
  ASSERT_TRUE(store.has_value());
  // Views into the store: past the 16-byte header come the metas of two blocks, then the packed
  // entries up to the end. The store has to outlive both.
  const tolvaran::Bytes metas(store->data() + 16, 2 * kTermInfoBlockMetaSize);
  const tolvaran::Bytes packed(store->data() + 16 + metas.size(), store->size() - 16 - metas.size());

  auto wide = std::vector<std::uint8_t>(metas.begin(), metas.end());
  wide[37] = 57;  // postings width of block 0
  EXPECT_STREQ(read_term_info(wide, packed, 300, 5).error().message, "assertion failed: num_bits <= 56");
  // The first term of a block is held in the block meta itself, so the bad width goes unnoticed
  // for ordinal 0, while ordinal 5 needs packed bits and fails.
  EXPECT_TRUE(read_term_info(wide, packed, 300, 0).has_value());  // the first term needs no bits

  auto far = std::vector<std::uint8_t>(metas.begin(), metas.end());
  // Byte 7 of the meta is the top byte of its little-endian data offset. Ordinal 257 is the second
  // term of block 1 and therefore has to follow that offset.
  far[kTermInfoBlockMetaSize + 7] = 0x80;  // block 1 data offset 2^63
  EXPECT_FALSE(read_term_info(far, packed, 300, 257).has_value());
  // Without the last packed byte, term 299, entry 43 of block 1, is no longer complete. The line
  // after it cuts the metas to 38 bytes, too few for even the first block.
  EXPECT_FALSE(read_term_info(metas, packed.first(packed.size() - 1), 300, 299).has_value());
  EXPECT_FALSE(read_term_info(metas.first(38), packed, 300, 0).has_value());
  // The last term's trailing pair may end within the final 8 bytes of the packed entries.
  EXPECT_EQ(read_term_info(metas, packed, 300, 299).value(), input.infos[299]);
}

}  // namespace
}  // namespace orvalin

// Kit-written term dictionaries cut at every length and with every byte flipped: opening and
// reading them gives errors or values, never a read outside the bytes (run under the
// sanitizers), and every walk ends.
#include <gtest/gtest.h>

#include "engine/termdict/fst_lookup.h"
#include "engine/termdict/fst_seek.h"
#include "engine/termdict/term_dictionary.h"
#include "tests/engine/termdict/fst_test_support.h"
#include "tools/engine_kit/termdict/term_info_store_writer.h"

namespace orvalin {
namespace {

using testing::Key;

// 60 terms: a node of 33 transitions (with its input table in version 2), shared suffixes and
// the empty term, with a full term-info store behind them.
kit::TermDictionaryInput small_input(std::uint64_t fst_version) {
  // Terms are added in ascending byte order, the empty one first, and infos[i] belongs to
  // terms[i]. A new word has to go in at its sorted place.
  kit::TermDictionaryInput input;
  input.fst_version = fst_version;
  input.with_kind_word = true;
  input.terms.push_back({});
  // The middle byte runs from '0' to 'P', giving 33 branches after 'k' that all end in the same
  // 'e'.
  for (int i = 0; i < 33; ++i) input.terms.push_back({'k', static_cast<std::uint8_t>('0' + i), 'e'});
  for (const char* word : {"tea", "team", "tease", "ten", "tend", "tent", "term", "test", "text", "the", "then",
                           "there", "these", "they", "this", "those", "to", "toe", "ton", "top", "tops", "toy",
                           "tree", "try", "tub", "tube"}) {
    input.terms.push_back(testing::key_of(word));
  }
  std::uint64_t postings = 0;
  for (std::size_t i = 0; i < input.terms.size(); ++i) {
    // Term i gets 3 * i bytes of postings, starting where the previous term's ended: [0, 0), [0,
    // 3), [3, 9), [9, 18) and so on. The first range is empty.
    input.infos.push_back({static_cast<std::uint32_t>(i + 1), {postings, postings + 3 * i}, {postings, postings + i}});
    postings += 3 * i;
  }
  // Replaces the position ranges set above with a third of the postings ranges, so that neighbours
  // touch here too: [3, 9) becomes [1, 3). The division is exact because postings grow in steps of
  // three.
  for (auto& info : input.infos) info.positions_bytes = {info.postings_bytes.start / 3, info.postings_bytes.end / 3};
  return input;
}

// Reads everything a searcher would; the outcome does not matter, only that it ends safely.
void exercise(const std::vector<std::uint8_t>& bytes, const std::vector<Key>& probes) {
  // Damage may be noticed at any stage, so each one that fails ends the run quietly, and only what
  // opened is read further.
  const auto front = check_dictionary_kind(FileSlice(OwnedBytes::from_vector(bytes)));
  if (!front) return;
  const auto dictionary = open_term_dictionary(*front);
  if (!dictionary) return;
  for (const auto& key : probes) {
    const auto found = lookup_fst_key(dictionary->fst(), key);
    // The value found for a key is its position in the term-info store. Damaged bytes can yield
    // any number here, so the store has to check it.
    if (found && found->found) (void)get_term_info(*dictionary, found->output);
    // The direct seek answers as the walk does, damaged bytes included.
    const auto walked = seek_fst_stream(dictionary->fst(), key);
    const auto sought = seek_fst_lower_bound(dictionary->fst(), key);
    // Both seeks must agree on success, on the result and on the error's text, so neither may be
    // changed alone.
    ASSERT_EQ(walked.has_value(), sought.has_value());
    if (walked) {
      ASSERT_EQ(*walked, *sought);
    } else {
      ASSERT_STREQ(walked.error().message, sought.error().message);
    }
  }
  FstStream stream(dictionary->fst(), FstBound::unbounded(), FstBound::unbounded());
  // The intact dictionary has at most 60 terms. The limit keeps a damaged one, whose paths may
  // multiply, from making the sweep run on and on.
  for (int steps = 0; steps < 10000; ++steps) {
    const auto entry = stream.next();
    if (!entry || !*entry) break;
    (void)get_term_info(*dictionary, (*entry)->output);
  }
  // On the intact terms this range starts at "tea" and ends at "try": "tub" sorts after "tu" and
  // falls outside.
  FstStream range(dictionary->fst(), FstBound::excluded(testing::key_of("te")), FstBound::included(testing::key_of("tu")));
  for (int steps = 0; steps < 10000; ++steps) {
    const auto entry = range.next();
    if (!entry || !*entry) break;
  }
  // The number of terms comes from the bytes and may be enormous after a flip. Up to 600 ordinals
  // are tried, ten times the real count, which reaches well past the store's true end.
  for (std::uint64_t ordinal = 0; ordinal < std::min<std::uint64_t>(dictionary->num_terms(), 600); ++ordinal) {
    (void)get_term_info(*dictionary, ordinal);
  }
}

TEST(TermDictionarySweep, CutsAndFlippedBytesNeverReadOutside) {
  for (const std::uint64_t fst_version : {1u, 2u}) {
    const auto input = small_input(fst_version);
    const auto written = kit::write_term_dictionary(input);
    ASSERT_TRUE(written.has_value()) << written.error();
    std::vector<Key> probes = input.terms;
    // Two keys that are not terms: "zz" sorts after them all, and "k" is a prefix of 33 terms, so
    // its lookup stops partway at a node that ends no term.
    probes.push_back(testing::key_of("zz"));
    probes.push_back(testing::key_of("k"));
    {  // the undamaged file reads back whole
      const auto front = check_dictionary_kind(FileSlice(OwnedBytes::from_vector(*written)));
      ASSERT_TRUE(front.has_value());
      const auto dictionary = open_term_dictionary(*front);
      ASSERT_TRUE(dictionary.has_value());
      FstStream stream(dictionary->fst(), FstBound::unbounded(), FstBound::unbounded());
      // Without this check, a file that never opened would make the sweeps below pass without
      // testing anything.
      EXPECT_EQ(testing::collect(stream).size(), input.terms.size());
    }
    for (std::size_t cut = 0; cut < written->size(); ++cut) {
      exercise(std::vector<std::uint8_t>(written->begin(), written->begin() + static_cast<std::ptrdiff_t>(cut)), probes);
    }
    for (std::size_t at = 0; at < written->size(); ++at) {
      // Flips the whole byte, then its lowest bit, then its highest. Each damaged copy starts from
      // the intact file, so there is only ever one bad byte.
      for (const std::uint8_t mask : {0xFF, 0x01, 0x80}) {
        auto damaged = *written;
        damaged[at] ^= mask;
        exercise(damaged, probes);
      }
    }
  }
}

TEST(TermDictionarySweep, TheEmptyDictionaryCutAndFlipped) {
  auto bytes = testing::Key{};
  const auto empty = build_empty_term_dictionary().read_bytes();
  ASSERT_TRUE(empty.has_value());
  bytes.assign(empty->as_slice().begin(), empty->as_slice().end());
  bytes.insert(bytes.end(), {1, 0, 0, 0});
  // Neither key is in an empty dictionary, and the empty key asks about the root itself.
  const std::vector<Key> probes = {{}, testing::key_of("a")};
  // The full length is included, so the intact bytes are run as well.
  for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
    exercise(Key(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)), probes);
  }
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    // The file is small enough to try all 256 values at each position, not just a few flips.
    for (int value = 0; value < 256; ++value) {
      auto damaged = bytes;
      damaged[at] = static_cast<std::uint8_t>(value);
      exercise(damaged, probes);
    }
  }
}

}  // namespace
}  // namespace orvalin

// FSTs, and term-info stores opened inside a term dictionary whose FST holds nothing.
#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "engine/termdict/fst_lookup.h"
#include "engine/termdict/fst_map.h"
#include "engine/termdict/fst_seek.h"
#include "engine/termdict/fst_stream.h"
#include "engine/termdict/term_dictionary.h"
#include "tests/fuzz/fuzz_targets.h"

namespace tolvaran::fuzz {
namespace {

Bytes key_of(std::string_view text) { return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}; }

constexpr std::array<std::string_view, 8> kProbes = {"", "a", "k5e", "te", "tea", "term", "tube", "zz"};

// Walks at most `limit` entries of a stream; damaged bytes end it with an error.
void drain(orvalin::FstStream stream, int limit) {
  for (int steps = 0; steps < limit; ++steps) {
    const auto entry = stream.next();
    if (!entry || !*entry) return;
  }
}

}  // namespace

void fuzz_fst(std::span<const std::uint8_t> data) {
  const auto fst = orvalin::open_fst(orvalin::OwnedBytes::from_vector({data.begin(), data.end()}));
  if (!fst) return;
  for (const std::string_view probe : kProbes) {
    (void)orvalin::lookup_fst_key(*fst, key_of(probe));
    (void)orvalin::seek_fst_stream(*fst, key_of(probe));
    (void)orvalin::seek_fst_lower_bound(*fst, key_of(probe));
  }
  drain(orvalin::FstStream(*fst, orvalin::FstBound::unbounded(), orvalin::FstBound::unbounded()), 5000);
  drain(orvalin::FstStream(*fst, orvalin::FstBound::excluded(key_of("te")), orvalin::FstBound::included(key_of("tu"))),
        5000);
}

void fuzz_term_info_store(std::span<const std::uint8_t> data) {
  const auto empty = orvalin::build_empty_term_dictionary().read_bytes();
  if (!empty) return;
  // The empty dictionary is FST | 16-byte store | store length (u64) | version (u32): keep its
  // FST and put the input in place of the store.
  const auto whole = empty->as_slice();
  const std::size_t fst_length = whole.size() - orvalin::kTermDictionaryTailSize - orvalin::kTermInfoStoreHeaderSize;
  std::vector<std::uint8_t> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(fst_length));
  bytes.insert(bytes.end(), data.begin(), data.end());
  for (int k = 0; k < 8; ++k) bytes.push_back(static_cast<std::uint8_t>(std::uint64_t{data.size()} >> (8 * k)));
  for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<std::uint8_t>(orvalin::kTermDictionaryVersion >> (8 * k)));
  const auto dictionary =
      orvalin::open_term_dictionary(orvalin::FileSlice(orvalin::OwnedBytes::from_vector(std::move(bytes))));
  if (!dictionary) return;
  const std::uint64_t terms = dictionary->num_terms();
  for (std::uint64_t ordinal = 0; ordinal < std::min<std::uint64_t>(terms, 1000); ++ordinal) {
    (void)orvalin::get_term_info(*dictionary, ordinal);
  }
  for (const std::uint64_t ordinal : {terms - 1, terms, terms + 1, ~std::uint64_t{0}}) {
    (void)orvalin::get_term_info(*dictionary, ordinal);
  }
}

}  // namespace tolvaran::fuzz

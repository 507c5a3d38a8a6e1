// SSTables as term dictionaries (no values) and as column directories (byte ranges). The
// first input byte picks the value kind; the rest is the SSTable.
#include <array>
#include <string_view>
#include <variant>

#include "engine/sstable/dictionary.h"
#include "engine/sstable/streamer.h"
#include "tests/fuzz/fuzz_targets.h"

namespace tolvaran::fuzz {
namespace {

// The value kind is fixed at compile time, so the caller picks the instance from the input's first
// byte.
template <class Values>
void stream_all(const orvalin::OwnedBytes& area) {
  orvalin::SSTableStreamer<Values> streamer(area);
  // An error and the end of the table both stop the loop. The step limit ends an overlong walk
  // quietly, without reporting a fault.
  for (int steps = 0; steps < 100000 && streamer.advance().value_or(false); ++steps) {
  }
}

}  // namespace

void fuzz_sstable(std::span<const std::uint8_t> data) {
  if (data.empty()) return;
  const bool with_values = (data[0] & 1) != 0;
  data = data.subspan(1);
  const auto dictionary =
      orvalin::open_sstable_dictionary(orvalin::FileSlice(orvalin::OwnedBytes::from_vector({data.begin(), data.end()})));
  if (!dictionary) return;
  const orvalin::SSTableIndex& index = dictionary->index();
  // Some probes are keys of the seeds, while "zz" sorts after their last key, "d".
  static constexpr std::array<std::string_view, 7> kProbes = {"", "a", "abc", "band", "cab", "eeeeeeeeeeeeeeeeeeee",
                                                              "zz"};
  for (const std::string_view probe : kProbes) {
    const Bytes key(reinterpret_cast<const std::uint8_t*>(probe.data()), probe.size());
    (void)orvalin::find_sstable_term_ord(*dictionary, key);
    (void)orvalin::find_sstable_block_number(index, key);
  }
  // From ordinals within the nine keys of a seed (0 and 3) to ones far past them.
  for (const std::uint64_t ordinal : {0u, 3u, 100u, 100000u}) (void)orvalin::find_sstable_block_of_ordinal(index, ordinal);
  if (const auto* v3 = std::get_if<orvalin::SSTableIndex::V3>(&index.value)) {
    // Goes on to 299 without asking how many blocks there are, so that absent ones are looked up
    // too.
    for (std::uint64_t block = 0; block < 300; ++block) (void)orvalin::get_block_addr(v3->store, block);
  }
  const auto area = dictionary->block_area().read_bytes();
  if (!area) return;
  // The head byte may contradict the table, in which case the blocks are decoded as the wrong
  // kind, and that must end cleanly as well.
  if (with_values) {
    stream_all<orvalin::ByteRangeValues>(*area);
  } else {
    stream_all<orvalin::EmptyValues>(*area);
  }
}

}  // namespace tolvaran::fuzz

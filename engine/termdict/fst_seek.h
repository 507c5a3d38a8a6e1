#pragma once
// The first key at or after a given key, found in one walk down the FST without allocating:
// the lookups of a block index run it once per key.
#include <cstdint>
#include <optional>

#include "engine/termdict/fst_map.h"
#include "engine/termdict/fst_node.h"

namespace orvalin {

// The output of the first key at or after `key`, or none when every key is smaller. The same
// answer, and on damaged bytes the same error, as a range walk from `key` included.
DictResult<std::optional<std::uint64_t>> seek_fst_lower_bound(const FstView& fst, tolvaran::Bytes key);
inline DictResult<std::optional<std::uint64_t>> seek_fst_lower_bound(const FstMap& fst, tolvaran::Bytes key) {
  return seek_fst_lower_bound(fst.view(), key);
}

}  // namespace orvalin

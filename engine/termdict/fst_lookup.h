#pragma once
// Exact-key lookup in an FST: the output of a key is the sum of the outputs on its path plus
// the final output of the node where it ends.
#include <cstdint>

#include "engine/termdict/fst_map.h"
#include "engine/termdict/fst_node.h"

namespace orvalin {

struct FstLookup {
  bool found = false;
  std::uint64_t output = 0;  // meaningful only when found
};

DictResult<FstLookup> lookup_fst_key(const FstView& fst, tolvaran::Bytes key);
inline DictResult<FstLookup> lookup_fst_key(const FstMap& fst, tolvaran::Bytes key) {
  return lookup_fst_key(fst.view(), key);
}

}  // namespace orvalin

#pragma once
// Helpers shared by the FST tests: views over kit-built bytes and whole-stream collection.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/storage/owned_bytes.h"
#include "engine/termdict/fst_map.h"
#include "engine/termdict/fst_stream.h"

namespace orvalin::testing {

using Key = std::vector<std::uint8_t>;
using Entries = std::vector<std::pair<Key, std::uint64_t>>;

inline Key key_of(std::string_view text) { return Key(text.begin(), text.end()); }

// The opened FST of kit-built bytes; fails the test when it does not open.
inline FstMap open_or_fail(const std::vector<std::uint8_t>& bytes) {
  auto map = open_fst(OwnedBytes::from_vector(bytes));
  if (!map) {
    ADD_FAILURE() << "FST does not open: " << fst_error_message(map.error());
    return *open_fst(OwnedBytes::from_vector({2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
                                              0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  }
  return *map;
}

// Every entry of the stream; fails the test on an error.
inline Entries collect(FstStream& stream) {
  Entries out;
  for (;;) {
    auto entry = stream.next();
    if (!entry) {
      ADD_FAILURE() << "stream failed: " << entry.error().message;
      return out;
    }
    if (!*entry) return out;
    out.emplace_back(Key((*entry)->key.begin(), (*entry)->key.end()), (*entry)->output);
  }
}

}  // namespace orvalin::testing

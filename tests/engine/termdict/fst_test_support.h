#pragma once
// Helpers shared by the FST tests: views over kit-built bytes and whole-stream collection.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "base/bytes/byte_reader.h"
#include "engine/termdict/fst_stream.h"

namespace orvalin::testing {

using Key = std::vector<std::uint8_t>;
using Entries = std::vector<std::pair<Key, std::uint64_t>>;

inline Key key_of(std::string_view text) { return Key(text.begin(), text.end()); }

// A view over FST bytes with the header's version and the footer's root address.
inline FstView view_of(const std::vector<std::uint8_t>& bytes) {
  FstView view;
  view.bytes = tolvaran::Bytes(bytes);
  view.version = tolvaran::read_u64_le(view.bytes, 0).value_or(0);
  if (bytes.size() >= 8) view.root_address = *tolvaran::read_u64_le(view.bytes, bytes.size() - 8);
  return view;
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

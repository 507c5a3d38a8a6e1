#pragma once
// The failure of a read over damaged term-dictionary bytes (FST nodes, term-info blocks).
// Reads check every address, count, width and ordinal they take from the bytes and stop with
// one of these instead of reading outside them; the text names the broken invariant.
#include <expected>

namespace orvalin {

struct DictionaryCorruption {
  const char* message;  // a static text, so that failing costs nothing
};

template <class T>
using DictResult = std::expected<T, DictionaryCorruption>;

inline std::unexpected<DictionaryCorruption> dictionary_corruption(const char* message) {
  return std::unexpected(DictionaryCorruption{message});
}

}  // namespace orvalin

/*
 * Carries a test from keys to a comparable lookup result: write_or_fail produces the bytes,
 * open_or_fail opens them, and exact and next build the expected answers. The writing and opening
 * helpers record a failure without stopping the caller, so a test must check the returned optional
 * before it uses the dictionary.
 */
#pragma once
// Helpers shared by the SSTable tests: keys from text, dictionaries opened over kit bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/sstable/dictionary.h"
#include "engine/storage/file_slice.h"
#include "tools/engine_kit/sstable/sstable_writer.h"

namespace orvalin::testing {

using Bytes = std::vector<std::uint8_t>;

inline Bytes key_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

inline FileSlice slice_of(const Bytes& bytes) { return FileSlice(OwnedBytes::from_vector(bytes)); }

inline std::optional<SSTableDictionary> open_or_fail(const Bytes& bytes) {
  auto dictionary = open_sstable_dictionary(slice_of(bytes));
  if (!dictionary) {
    ADD_FAILURE() << "dictionary does not open: " << dictionary.error().message();
    return std::nullopt;
  }
  return std::move(*dictionary);
}

// A refused input gives a value-initialised result, so the caller carries on, but the test is
// already marked as failed.
inline kit::WrittenSSTable write_or_fail(const kit::SSTableInput& input) {
  auto written = kit::write_sstable(input);
  if (!written) {
    ADD_FAILURE() << "kit refused the input: " << written.error();
    return {};
  }
  return std::move(*written);
}

inline SSTableTermOrd exact(std::uint64_t ordinal) { return {SSTableTermOrd::Kind::Exact, ordinal}; }
inline SSTableTermOrd next(std::uint64_t ordinal) { return {SSTableTermOrd::Kind::Next, ordinal}; }

// Gives text such as "exact 3" or "next 3", or the error's message if the lookup failed.
inline std::string describe(const IoResult<SSTableTermOrd>& found) {
  if (!found) return "error: " + found.error().message();
  return std::string(found->kind == SSTableTermOrd::Kind::Exact ? "exact " : "next ") + std::to_string(found->ordinal);
}

}  // namespace orvalin::testing

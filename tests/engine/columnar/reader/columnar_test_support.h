/*
 * Carries a test from column inputs to comparable text: the kit writes the file, the reader opens
 * it from memory, and the listed columns become strings that hold each column's type and bytes.
 * Failures stay visible at each step, as a test failure, an error result or an error text.
 */
#pragma once
// Helpers of the columnar-file tests: files written by the kit, opened and listed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/columnar/reader/columnar_reader.h"
#include "engine/columnar/reader/list_columns.h"
#include "tools/engine_kit/columnar/reader/columnar_writer.h"

namespace orvalin::testing {

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytes_of(const std::string& text) { return Bytes(text.begin(), text.end()); }

inline Bytes write_or_fail(const kit::ColumnarFileInput& input) {
  auto written = kit::write_columnar_file(input);
  if (!written) {
    ADD_FAILURE() << "kit refused the columns: " << written.error();
    // ADD_FAILURE does not stop the test, so the caller goes on with an empty file.
    return {};
  }
  return std::move(written->bytes);
}

inline IoResult<FastFieldReaders> open_bytes(const Bytes& bytes) {
  return open_columnar_reader(FileSlice(OwnedBytes::from_vector(bytes)), nullptr);
}

// The listed columns as "type:bytes" texts, or "error: message".
inline std::vector<std::string> describe(const IoResult<std::vector<ColumnHandle>>& listed) {
  // An error becomes the only entry, so one comparison covers both listings and refusals.
  if (!listed) return {"error: " + listed.error().message()};
  std::vector<std::string> out;
  for (const auto& handle : *listed) {
    const auto bytes = handle.file_slice.read_bytes();
    std::string text(column_type_name(handle.column_type));
    text += ":";
    if (bytes) text.append(bytes->as_slice().begin(), bytes->as_slice().end());
    out.push_back(std::move(text));
  }
  return out;
}

}  // namespace orvalin::testing

#pragma once
// Column bytes for the codec tests: the kit's writers by codec, and opening them.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/columnar/column_values/u64_based/load_column_values.h"
#include "engine/storage/owned_bytes.h"
#include "tools/engine_kit/columnar/column_values/column_values_writer.h"

namespace orvalin::columnar::testing {

struct CodecWriter {
  std::string name;
  std::function<kit::ByteVector(std::span<const std::uint64_t>)> write;
};

inline const std::vector<CodecWriter>& codec_writers() {
  static const std::vector<CodecWriter> writers = {
      {"bit-packed", kit::write_bit_packed_values},
      {"linear", kit::write_linear_values},
      {"blockwise linear", kit::write_blockwise_linear_values},
  };
  return writers;
}

inline OwnedBytes owned(const kit::ByteVector& bytes) { return OwnedBytes::from_vector(bytes); }

// Opens bytes that must open; a failure ends the test with its message.
template <ColumnCodeValue T>
SharedColumnValues<T> open_values(const kit::ByteVector& bytes) {
  auto values = load_column_values<T>(owned(bytes));
  if (!values) {
    ADD_FAILURE() << "opening failed: " << values.error().message();
    return nullptr;
  }
  return *values;
}

}  // namespace orvalin::columnar::testing

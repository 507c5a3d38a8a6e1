#pragma once
// Opening the values part of a u64-coded column: a codec byte (CodecType), the ColumnStats and
// the codec's data. The reader shares the bytes it was given; nothing is copied.
#include <cstdint>
#include <memory>

#include "engine/columnar/column_values/column_values.h"
#include "engine/columnar/column_values/u64_based/bit_packed_values.h"
#include "engine/columnar/column_values/u64_based/blockwise_linear_values.h"
#include "engine/columnar/column_values/u64_based/codec_type.h"
#include "engine/columnar/column_values/u64_based/linear_values.h"
#include "engine/columnar/column_values/u64_based/mapped_column_values.h"
#include "engine/columnar/column_values/u64_based/value_mapping.h"
#include "engine/storage/io_error.h"
#include "engine/storage/owned_bytes.h"

namespace orvalin::columnar {

namespace detail {

template <ColumnCodeValue T, class Codec>
IoResult<SharedColumnValues<T>> share_mapped(IoResult<Codec> codec) {
  if (!codec) return io_failure(std::move(codec.error()));
  return std::make_shared<const MappedColumnValues<Codec, T>>(std::move(*codec));
}

}  // namespace detail

// The reader of values of type T over the codec that the first byte names. An empty values
// part or an unknown codec byte fails with "Failed to read codec type" (invalid data); the
// codec's own opening errors are returned unchanged.
template <ColumnCodeValue T>
IoResult<SharedColumnValues<T>> load_column_values(OwnedBytes bytes) {
  const auto codec = bytes.len() == 0 ? std::nullopt : codec_type_from_byte(bytes[0]);
  if (!codec) return io_failure(IoError::invalid_data("Failed to read codec type"));
  bytes.advance(1);
  switch (*codec) {
    case CodecType::BitPacked:
      return detail::share_mapped<T>(open_bit_packed_values(std::move(bytes)));
    case CodecType::Linear:
      return detail::share_mapped<T>(open_linear_values(std::move(bytes)));
    case CodecType::BlockwiseLinear:
      return detail::share_mapped<T>(open_blockwise_linear_values(std::move(bytes)));
  }
  return io_failure(IoError::invalid_data("Failed to read codec type"));
}

// The readers of a multivalued index's start offsets: the low 32 bits of every code.
inline IoResult<SharedColumnValues<std::uint32_t>> load_u64_column_values(OwnedBytes bytes) {
  return load_column_values<std::uint32_t>(std::move(bytes));
}

}  // namespace orvalin::columnar

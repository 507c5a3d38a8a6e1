#pragma once
// Test kit: writes column indexes of every kind, and u64 columns (index, values and the index's
// length), from what each doc holds.
#include <cstdint>
#include <vector>

namespace orvalin::kit {

using ByteVector = std::vector<std::uint8_t>;

enum class StartIndexCodec : std::uint8_t { BitPacked, Linear, BlockwiseLinear };

// The start index column of a multivalued index: the first value row of each of `value_counts`'
// entries, then the total.
ByteVector write_start_index_column(const std::vector<std::uint32_t>& value_counts, StartIndexCodec codec);

// The multivalued index (without its kind byte) of docs holding `value_counts[d]` values each.
// Format version 1 lists every doc; later versions list the docs with values in an optional
// index.
ByteVector write_multivalued_index(const std::vector<std::uint32_t>& value_counts, std::uint32_t format_version,
                                   StartIndexCodec codec = StartIndexCodec::BitPacked);

// Whole column indexes, with their kind byte.
ByteVector write_full_column_index();
ByteVector write_optional_column_index(std::uint32_t num_rows, const std::vector<std::uint32_t>& docs);
ByteVector write_multivalued_column_index(const std::vector<std::uint32_t>& value_counts,
                                          std::uint32_t format_version,
                                          StartIndexCodec codec = StartIndexCodec::BitPacked);

// index | values | the index's length (u32).
ByteVector write_u64_column(const ByteVector& index, const ByteVector& values);

// A bytes or string column: dictionary | ordinal column (a u64 column) | the dictionary's length (u32).
ByteVector write_bytes_column(const ByteVector& dictionary, const ByteVector& ordinal_column);

}  // namespace orvalin::kit

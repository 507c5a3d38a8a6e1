#pragma once
// Test kit: whole fast-field columns from what each doc holds, ready to be stored in a columnar
// file. The column index follows the docs: full when every doc holds one value, optional when
// none holds more, multivalued otherwise.
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "tools/engine_kit/columnar/column_index/column_index_writer.h"
#include "tools/engine_kit/columnar/u128/compact_space_writer.h"

namespace orvalin::kit {

enum class ValuesCodec : std::uint8_t { BitPacked, Linear, BlockwiseLinear };

template <class T>
using DocValues = std::vector<std::vector<T>>;

// The column index of the docs, of the kind their value counts call for.
ByteVector write_column_index_for(const std::vector<std::uint32_t>& value_counts, std::uint32_t format_version);

// A u64-coded column (U64, I64, F64, Bool, DateTime) of the docs' stored codes.
ByteVector write_code_column(const DocValues<std::uint64_t>& docs, std::uint32_t format_version,
                             ValuesCodec codec = ValuesCodec::BitPacked);

// A bytes or string column: the distinct values sorted into a dictionary, each doc's values as
// their ordinals.
// Fails when the dictionary cannot be written.
std::expected<ByteVector, std::string> write_text_column(const DocValues<std::string>& docs,
                                                         std::uint32_t format_version);
std::expected<ByteVector, std::string> write_text_column(const DocValues<ByteVector>& docs,
                                                         std::uint32_t format_version);

// An IP-address column: the values' compact space covers each run of consecutive values with
// one range.
ByteVector write_ip_column(const DocValues<u128>& docs, std::uint32_t format_version);

}  // namespace orvalin::kit

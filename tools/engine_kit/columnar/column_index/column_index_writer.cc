/*
 * Assembles the bytes of column indexes and whole columns from parts encoded by the optional-index
 * and column-values writers. Per-document value counts become running start positions, which a
 * chosen codec then encodes. Lengths of leading parts are written at the end, so a reader has to
 * begin from the last four bytes to find where the parts divide.
 */
#include "tools/engine_kit/columnar/column_index/column_index_writer.h"

#include "tools/engine_kit/columnar/column_index/optional_index_writer.h"
#include "tools/engine_kit/columnar/column_values/column_values_writer.h"

namespace orvalin::kit {
namespace {

void append_u32_le(ByteVector& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

ByteVector with_kind(std::uint8_t kind, const ByteVector& body) {
  ByteVector out = {kind};
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

}  // namespace

ByteVector write_start_index_column(const std::vector<std::uint32_t>& value_counts, StartIndexCodec codec) {
  // There is one more start than there are counts, so each document's values end where the next
  // begin. Counts 2, 0, 3 give 0, 2, 2, 5; no counts give a single 0.
  std::vector<std::uint64_t> starts = {0};
  for (const std::uint32_t count : value_counts) starts.push_back(starts.back() + count);
  switch (codec) {
    case StartIndexCodec::BitPacked:
      return write_bit_packed_values(starts);
    case StartIndexCodec::Linear:
      return write_linear_values(starts);
    case StartIndexCodec::BlockwiseLinear:
      return write_blockwise_linear_values(starts);
  }
  return {};
}

ByteVector write_multivalued_index(const std::vector<std::uint32_t>& value_counts, std::uint32_t format_version,
                                   StartIndexCodec codec) {
  // Version 1 keeps empty documents as repeated starts. Any other version lists the documents that
  // have values and stores starts for those alone: counts 2, 0, 3 give documents 0 and 2 with
  // starts 0, 2, 5.
  if (format_version == 1) return write_start_index_column(value_counts, codec);
  std::vector<std::uint32_t> docs_with_values;
  std::vector<std::uint32_t> counts_with_values;
  for (std::uint32_t doc = 0; doc < value_counts.size(); ++doc) {
    if (value_counts[doc] == 0) continue;
    docs_with_values.push_back(doc);
    counts_with_values.push_back(value_counts[doc]);
  }
  ByteVector out = write_optional_index(static_cast<std::uint32_t>(value_counts.size()), docs_with_values);
  // This must be taken before the starts are appended, as it marks where they begin.
  const auto optional_len = static_cast<std::uint32_t>(out.size());
  const ByteVector starts = write_start_index_column(counts_with_values, codec);
  out.insert(out.end(), starts.begin(), starts.end());
  append_u32_le(out, optional_len);
  return out;
}

// The leading byte tells the kinds apart: 0 for full, with no body, 1 for optional and 2 for
// multivalued.
ByteVector write_full_column_index() { return {0}; }

ByteVector write_optional_column_index(std::uint32_t num_rows, const std::vector<std::uint32_t>& docs) {
  return with_kind(1, write_optional_index(num_rows, docs));
}

ByteVector write_multivalued_column_index(const std::vector<std::uint32_t>& value_counts,
                                          std::uint32_t format_version, StartIndexCodec codec) {
  return with_kind(2, write_multivalued_index(value_counts, format_version, codec));
}

ByteVector write_u64_column(const ByteVector& index, const ByteVector& values) {
  ByteVector out = index;
  out.insert(out.end(), values.begin(), values.end());
  // Only the index length is stored; the values fill the space between the index and this number.
  append_u32_le(out, static_cast<std::uint32_t>(index.size()));
  return out;
}

ByteVector write_bytes_column(const ByteVector& dictionary, const ByteVector& ordinal_column) {
  ByteVector out = dictionary;
  out.insert(out.end(), ordinal_column.begin(), ordinal_column.end());
  // Here the stored length is that of the dictionary, which comes first.
  append_u32_le(out, static_cast<std::uint32_t>(dictionary.size()));
  return out;
}

}  // namespace orvalin::kit

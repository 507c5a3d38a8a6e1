/*
 * Builds whole columns from per-doc value lists by splitting them into two parts: the count per
 * doc, which decides the column index, and the values joined in doc order. Numeric codes go
 * straight to a values codec, while text and bytes are first replaced by ordinals into a sorted
 * dictionary and then take the same path. 128-bit values share the index logic but are coded
 * through ranges derived from the values themselves.
 */
#include "tools/engine_kit/columnar/fast_fields/fast_field_writer.h"

#include <algorithm>

#include "tools/engine_kit/columnar/column_values/column_values_writer.h"
#include "tools/engine_kit/sstable/sstable_writer.h"

namespace orvalin::kit {
namespace {

template <class T>
std::vector<std::uint32_t> counts_of(const DocValues<T>& docs) {
  std::vector<std::uint32_t> counts;
  for (const auto& values : docs) counts.push_back(static_cast<std::uint32_t>(values.size()));
  return counts;
}

// Doc boundaries are lost here and survive only in counts_of, so both must be taken from the same
// docs in the same order.
template <class T>
std::vector<T> flatten(const DocValues<T>& docs) {
  std::vector<T> all;
  for (const auto& values : docs) all.insert(all.end(), values.begin(), values.end());
  return all;
}

template <class T>
std::vector<T> sorted_distinct(std::vector<T> values) {
  // Sorting must come first, since unique drops only neighbouring duplicates.
  std::ranges::sort(values);
  values.erase(std::unique(values.begin(), values.end()), values.end());
  return values;
}

}  // namespace

ByteVector write_column_index_for(const std::vector<std::uint32_t>& value_counts, std::uint32_t format_version) {
  // The kinds are tried from the most restrictive on. With no docs this test holds too, so an
  // empty column gets a full index.
  if (std::ranges::all_of(value_counts, [](std::uint32_t n) { return n == 1; })) return write_full_column_index();
  if (std::ranges::all_of(value_counts, [](std::uint32_t n) { return n <= 1; })) {
    std::vector<std::uint32_t> docs;
    for (std::uint32_t doc = 0; doc < value_counts.size(); ++doc) {
      if (value_counts[doc] == 1) docs.push_back(doc);
    }
    return write_optional_column_index(static_cast<std::uint32_t>(value_counts.size()), docs);
  }
  return write_multivalued_column_index(value_counts, format_version);
}

ByteVector write_code_column(const DocValues<std::uint64_t>& docs, std::uint32_t format_version, ValuesCodec codec) {
  // Docs {7}, {}, {9} give values 7, 9 and counts 1, 0, 1, hence an optional index listing docs 0
  // and 2.
  const auto codes = flatten(docs);
  ByteVector values;
  switch (codec) {
    case ValuesCodec::BitPacked:
      values = write_bit_packed_values(codes);
      break;
    case ValuesCodec::Linear:
      values = write_linear_values(codes);
      break;
    case ValuesCodec::BlockwiseLinear:
      values = write_blockwise_linear_values(codes);
      break;
  }
  return write_u64_column(write_column_index_for(counts_of(docs), format_version), values);
}

namespace {

// The distinct values sorted into a dictionary, each doc's values as their ordinals.
template <class Text>
std::expected<ByteVector, std::string> write_dictionary_column(const DocValues<Text>& docs,
                                                               std::uint32_t format_version) {
  // A term's position in this list is its ordinal, so the dictionary keys must be added in the
  // same order. Docs {b, a}, {b} give terms a, b and ordinals {1, 0}, {1}. Strings and byte
  // vectors both compare as unsigned bytes, so either input type yields the same order.
  const auto terms = sorted_distinct(flatten(docs));
  SSTableInput dictionary;
  for (const auto& term : terms) dictionary.keys.emplace_back(term.begin(), term.end());
  auto written = write_sstable(dictionary);
  if (!written) return std::unexpected(written.error());
  DocValues<std::uint64_t> ordinals;
  for (const auto& values : docs) {
    ordinals.emplace_back();
    for (const auto& value : values) {
      // The search finds an exact match, because the terms were collected from these same docs.
      ordinals.back().push_back(static_cast<std::uint64_t>(std::ranges::lower_bound(terms, value) - terms.begin()));
    }
  }
  return write_bytes_column(written->bytes, write_code_column(ordinals, format_version));
}

}  // namespace

std::expected<ByteVector, std::string> write_text_column(const DocValues<std::string>& docs,
                                                         std::uint32_t format_version) {
  return write_dictionary_column(docs, format_version);
}

std::expected<ByteVector, std::string> write_text_column(const DocValues<ByteVector>& docs,
                                                         std::uint32_t format_version) {
  return write_dictionary_column(docs, format_version);
}

ByteVector write_ip_column(const DocValues<u128>& docs, std::uint32_t format_version) {
  CompactSpaceInput input;
  input.values = flatten(docs);
  // Ascending distinct values let one look at the last range decide: 5, 6, 7, 9 give (5, 7) and
  // (9, 9). The ranges come out ascending and apart, as the compact space needs.
  for (const u128 value : sorted_distinct(input.values)) {
    if (!input.ranges.empty() && input.ranges.back().second + 1 == value) {
      input.ranges.back().second = value;
    } else {
      input.ranges.emplace_back(value, value);
    }
  }
  // The values stay in doc order with their duplicates; only the ranges come from the sorted copy.
  return write_u64_column(write_column_index_for(counts_of(docs), format_version), write_compact_space(input).bytes);
}

}  // namespace orvalin::kit

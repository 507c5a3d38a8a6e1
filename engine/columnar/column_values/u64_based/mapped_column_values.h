#pragma once
// MappedColumnValues: a u64 codec reader presented as the ColumnValues of a column's own value
// type. Codes become values with u64_to_value and value bounds become codes with value_to_u64;
// both preserve order, so the codec's stats and range scans serve the values unchanged. One
// template per (codec, value type) keeps the mapping inside the codec's loops, with no dispatch
// per value.
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/columnar/column_values/column_values_reads.h"
#include "engine/columnar/column_values/u64_based/value_mapping.h"

namespace orvalin::columnar {

template <class Codec, ColumnCodeValue T>
class MappedColumnValues final : public ColumnValuesReads<MappedColumnValues<Codec, T>, T> {
 public:
  explicit MappedColumnValues(Codec codec) : codec_(std::move(codec)) {}

  T get_val(std::uint32_t row) const override { return u64_to_value<T>(codec_.code(row)); }

  void row_ids_in_value_range(ValueRange<T> value_range, RowRange row_range,
                              std::vector<std::uint32_t>& positions) const override {
    codec_.row_ids_in_code_range(value_to_u64(value_range.start), value_to_u64(value_range.end), row_range,
                                 positions);
  }

  T min_value() const override { return u64_to_value<T>(codec_.stats().min_value); }
  T max_value() const override { return u64_to_value<T>(codec_.stats().max_value); }
  std::uint32_t num_values() const override { return codec_.stats().num_rows; }

  const Codec& codec() const { return codec_; }

 private:
  Codec codec_;
};

}  // namespace orvalin::columnar

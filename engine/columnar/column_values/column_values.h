#pragma once
// ColumnValues: the values of a fast-field column, read by value row. Every reader is immutable
// once opened and is shared through SharedColumnValues, so any number of threads may read one
// at a time. Reading never fails; rows below num_values() and slices of equal length are the
// caller's obligations.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/columnar/column_values/value_cursor.h"

namespace orvalin::columnar {

// Value rows [start, end).
struct RowRange {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
};

// Values [start, end], both included; empty when start > end.
template <class T>
struct ValueRange {
  T start;
  T end;
};

template <class T>
class ColumnValues {
 public:
  using Value = T;

  virtual ~ColumnValues() = default;

  // The value of a row below num_values().
  virtual T get_val(std::uint32_t row) const = 0;
  // output[i] = get_val(indexes[i]); unequal lengths are an invariant failure
  // ("assertion failed: indexes.len() == output.len()").
  virtual void values_at(std::span<const std::uint32_t> indexes, std::span<T> output) const = 0;
  // As values_at, every entry present.
  virtual void optional_values_at(std::span<const std::uint32_t> indexes,
                                  std::span<std::optional<T>> output) const = 0;
  // output[i] = get_val of the row given by the low 32 bits of start + i.
  virtual void values_from(std::uint64_t start, std::span<T> output) const = 0;
  // Fills the empty `positions` with the rows of `row_range`, ascending and each once, whose
  // value lies in `value_range`.
  virtual void row_ids_in_value_range(ValueRange<T> value_range, RowRange row_range,
                                      std::vector<std::uint32_t>& positions) const = 0;
  virtual T min_value() const = 0;
  virtual T max_value() const = 0;
  virtual std::uint32_t num_values() const = 0;
  // The values of rows 0 to num_values() − 1 in order. The cursor refers to this reader and
  // must not outlive it.
  virtual std::unique_ptr<ValueCursor<T>> iter_values() const = 0;
};

template <class T>
using SharedColumnValues = std::shared_ptr<const ColumnValues<T>>;

}  // namespace orvalin::columnar

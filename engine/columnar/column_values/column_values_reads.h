#pragma once
// The batch reads and the cursor of a ColumnValues, written once over the reader's own
// get_val. A reader derives from ColumnValuesReads<Reader, T> and is declared final, so these
// loops call its get_val directly, with no dispatch per value.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "engine/columnar/column_values/column_values.h"
#include "engine/columnar/column_values/value_cursor.h"
#include "engine/storage/invariant.h"

namespace orvalin::columnar {

inline void check_same_length(std::size_t indexes, std::size_t output) {
  if (indexes != output) assertion_failed("indexes.len() == output.len()");
}

// Rows [next, end) of one reader.
template <class Reader, class T>
class RowCursor final : public ValueCursor<T> {
 public:
  RowCursor(const Reader& reader, std::uint32_t end) : reader_(&reader), end_(end) {}

  std::optional<T> next() override {
    if (next_ >= end_) return std::nullopt;
    return reader_->get_val(next_++);
  }
  std::size_t remaining() const override { return end_ - next_; }
  std::size_t advance_by(std::size_t n) override {
    const std::size_t skipped = std::min(n, remaining());
    next_ += static_cast<std::uint32_t>(skipped);
    return n - skipped;
  }

 private:
  const Reader* reader_;
  std::uint32_t next_ = 0;
  std::uint32_t end_;
};

template <class Reader, class T>
class ColumnValuesReads : public ColumnValues<T> {
 public:
  void values_at(std::span<const std::uint32_t> indexes, std::span<T> output) const override {
    check_same_length(indexes.size(), output.size());
    read_rows(indexes, output, [](T value) { return value; });
  }

  void optional_values_at(std::span<const std::uint32_t> indexes,
                          std::span<std::optional<T>> output) const override {
    check_same_length(indexes.size(), output.size());
    read_rows(indexes, output, [](T value) { return std::optional<T>(value); });
  }

  void values_from(std::uint64_t start, std::span<T> output) const override {
    for (std::size_t i = 0; i < output.size(); ++i) output[i] = self().get_val(static_cast<std::uint32_t>(start + i));
  }

  std::unique_ptr<ValueCursor<T>> iter_values() const override {
    return std::make_unique<RowCursor<Reader, T>>(self(), self().num_values());
  }

 private:
  const Reader& self() const { return static_cast<const Reader&>(*this); }

  // Four rows per step, then the last one to three.
  template <class Out, class Wrap>
  void read_rows(std::span<const std::uint32_t> indexes, std::span<Out> output, Wrap wrap) const {
    const Reader& reader = self();
    const std::size_t n = indexes.size();
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
      output[i] = wrap(reader.get_val(indexes[i]));
      output[i + 1] = wrap(reader.get_val(indexes[i + 1]));
      output[i + 2] = wrap(reader.get_val(indexes[i + 2]));
      output[i + 3] = wrap(reader.get_val(indexes[i + 3]));
    }
    for (; i < n; ++i) output[i] = wrap(reader.get_val(indexes[i]));
  }
};

}  // namespace orvalin::columnar

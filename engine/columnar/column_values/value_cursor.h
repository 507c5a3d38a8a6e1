#pragma once
// A forward cursor over a column's values that knows exactly how many remain.
#include <cstddef>
#include <optional>

namespace orvalin::columnar {

template <class T>
class ValueCursor {
 public:
  virtual ~ValueCursor() = default;

  // The next value, or none once the cursor has run out.
  virtual std::optional<T> next() = 0;
  // The exact number of values left.
  virtual std::size_t remaining() const = 0;
  // Skips n values, ending where n calls of next() would; returns how many of the n were left
  // over because the cursor ran out first.
  virtual std::size_t advance_by(std::size_t n) = 0;

  // The value after skipping n, or none.
  std::optional<T> nth(std::size_t n) {
    if (advance_by(n) != 0) return std::nullopt;
    return next();
  }
};

}  // namespace orvalin::columnar

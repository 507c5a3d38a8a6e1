#pragma once
// One end of a range: a value included or excluded, or no limit.
#include <cstdint>
#include <utility>

namespace orvalin {

enum class BoundKind : std::uint8_t { Included, Excluded, Unbounded };

template <class T>
struct Bound {
  BoundKind kind = BoundKind::Unbounded;
  T value{};  // meaningless when unbounded

  static Bound included(T v) { return Bound{BoundKind::Included, std::move(v)}; }
  static Bound excluded(T v) { return Bound{BoundKind::Excluded, std::move(v)}; }
  static Bound unbounded() { return Bound{}; }
  bool operator==(const Bound&) const = default;
};

}  // namespace orvalin

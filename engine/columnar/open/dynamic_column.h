#pragma once
// DynamicColumn: an opened fast-field column of any type. The alternatives are declared in
// their own order (Bool, I64, U64, F64, IpAddr, DateTime, Bytes, Str), which is not the order of
// the column type codes; consumers select by kind, never by code.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <variant>

#include "engine/columnar/column/bytes_column.h"
#include "engine/columnar/column/column.h"
#include "engine/columnar/column_values/u128_based/compact_space_views.h"
#include "engine/storage/display_text.h"

namespace orvalin {

enum class DynamicColumnKind : std::uint8_t { Bool, I64, U64, F64, IpAddr, DateTime, Bytes, Str };

// A column of IPv6 addresses, 16 bytes each, most significant first.
using IpColumn = Column<columnar::Ipv6Addr>;

class DynamicColumn {
 public:
  // Bytes and Str hold the same type, so alternatives are addressed by index, never by type.
  using Variant = std::variant<Column<bool>, Column<std::int64_t>, Column<std::uint64_t>, Column<double>, IpColumn,
                               Column<DateTime>, BytesColumn, StrColumn>;
  template <DynamicColumnKind K>
  using Alternative = std::variant_alternative_t<static_cast<std::size_t>(K), Variant>;

  template <DynamicColumnKind K>
  static DynamicColumn of(Alternative<K> column) {
    return DynamicColumn(Variant(std::in_place_index<static_cast<std::size_t>(K)>, std::move(column)));
  }

  DynamicColumnKind kind() const { return static_cast<DynamicColumnKind>(value_.index()); }

  // The column when it is of kind K, else null.
  template <DynamicColumnKind K>
  const Alternative<K>* get_if() const {
    return std::get_if<static_cast<std::size_t>(K)>(&value_);
  }
  template <DynamicColumnKind K>
  Alternative<K>* get_if() {
    return std::get_if<static_cast<std::size_t>(K)>(&value_);
  }

  const Variant& variant() const { return value_; }

 private:
  explicit DynamicColumn(Variant value) : value_(std::move(value)) {}

  Variant value_;
};

}  // namespace orvalin

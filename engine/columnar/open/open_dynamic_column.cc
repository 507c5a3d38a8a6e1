/*
 * Turns a listed column handle into an opened column. The handle's byte range is read once, and
 * its column type then picks the opener that takes over those bytes. Numeric, boolean and
 * date-time columns share one template, addresses go through their compact space, and bytes and
 * strings through the bytes opener. The first step that fails ends the opening, and its error is
 * passed on.
 */
#include "engine/columnar/open/open_dynamic_column.h"

#include <memory>

#include "engine/columnar/column/u64_column.h"
#include "engine/columnar/open/compact_space_parts.h"

namespace orvalin {
namespace {

template <DynamicColumnKind K, class Opened>
IoResult<DynamicColumn> as_dynamic(IoResult<Opened> column) {
  if (!column) return io_failure(std::move(column.error()));
  return DynamicColumn::of<K>(std::move(*column));
}

// The value type comes from the alternative's own values pointer, so the mapping asked for cannot
// drift from the type that the alternative stores.
template <DynamicColumnKind K>
IoResult<DynamicColumn> open_mapped(OwnedBytes bytes, std::uint32_t format_version) {
  using Value = typename decltype(DynamicColumn::Alternative<K>::values)::element_type::Value;
  return as_dynamic<K>(open_mapped_column<Value>(std::move(bytes), format_version));
}

IoResult<DynamicColumn> open_ip(OwnedBytes bytes, std::uint32_t format_version) {
  auto parts = open_compact_space_parts(std::move(bytes), format_version);
  if (!parts) return io_failure(std::move(parts.error()));
  return DynamicColumn::of<DynamicColumnKind::IpAddr>(
      IpColumn{std::move(parts->index), std::make_shared<const columnar::CompactAddressColumn>(parts->values)});
}

}  // namespace

IoResult<DynamicColumn> open_dynamic_column(const ColumnHandle& handle) {
  auto bytes = handle.file_slice.read_bytes();
  if (!bytes) return io_failure(std::move(bytes.error()));
  const std::uint32_t version = handle.format_version;
  switch (handle.column_type) {
    case ColumnType::Bool:
      return open_mapped<DynamicColumnKind::Bool>(std::move(*bytes), version);
    case ColumnType::I64:
      return open_mapped<DynamicColumnKind::I64>(std::move(*bytes), version);
    case ColumnType::U64:
      return open_mapped<DynamicColumnKind::U64>(std::move(*bytes), version);
    case ColumnType::F64:
      return open_mapped<DynamicColumnKind::F64>(std::move(*bytes), version);
    case ColumnType::DateTime:
      return open_mapped<DynamicColumnKind::DateTime>(std::move(*bytes), version);
    case ColumnType::IpAddr:
      return open_ip(std::move(*bytes), version);
    case ColumnType::Bytes:
      return as_dynamic<DynamicColumnKind::Bytes>(open_bytes_column(std::move(*bytes), version));
    case ColumnType::Str:
      // Str is opened exactly as Bytes is; only the alternative's kind tells the two apart
      // afterwards.
      return as_dynamic<DynamicColumnKind::Str>(open_bytes_column(std::move(*bytes), version));
  }
  // Each case above returns, so only a type value outside the enumerators gets here.
  return io_failure(unknown_column_code(handle.column_type));
}

}  // namespace orvalin

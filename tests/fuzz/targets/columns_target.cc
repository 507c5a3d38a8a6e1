// A segment's fast-field file: the column directory, and every column under a few names opened
// with each type and read doc by doc.
#include <algorithm>
#include <array>
#include <string_view>

#include "engine/columnar/open/fast_field_columns.h"
#include "engine/columnar/open/open_dynamic_column.h"
#include "engine/columnar/reader/columnar_reader.h"
#include "engine/columnar/reader/list_columns.h"
#include "engine/json/json_parser.h"
#include "engine/schema/schema_reader.h"
#include "tests/engine/columnar/open/read_columns.h"
#include "tests/fuzz/fuzz_targets.h"

namespace tolvaran::fuzz {
namespace {

// Numbers, text, addresses, a JSON object, and the fact ids of a module's index.
constexpr std::string_view kSchema = R"([
  {"name": "n", "type": "i64", "options": {"indexed": false, "stored": false, "fast": true}},
  {"name": "t", "type": "text", "options": {"fast": true}},
  {"name": "ip", "type": "ip_addr", "options": {"fast": true, "stored": false, "indexed": false, "fieldnorms": false}},
  {"name": "j", "type": "json_object", "options": {"stored": false, "fast": true}},
  {"name": "fact_id", "type": "u64", "options": {"indexed": false, "stored": false, "fast": true}}
])";

// Parsed on the first call and shared by later inputs. The checks come before each dereference: a
// failure here is a fault in the constant schema, not in the input, so it must stop the run.
orvalin::SchemaHandle fuzz_schema_handle() {
  static const orvalin::SchemaHandle schema = [] {
    const auto value = orvalin::json::parse_json(kSchema);
    fuzz_expect(value.has_value(), "the columns schema parses");
    const auto handle = orvalin::deserialize_schema(*value);
    fuzz_expect(handle.has_value(), "the columns schema reads");
    return *handle;
  }();
  return schema;
}

// A column that does not open is passed over, since refusing damaged bytes is a proper answer;
// only one that opens is read through.
void read_handle(const orvalin::ColumnHandle& handle) {
  if (const auto column = orvalin::open_dynamic_column(handle)) {
    orvalin::testing::read_dynamic_column(*column);
  }
}

}  // namespace

void fuzz_columns(std::span<const std::uint8_t> data) {
  // The input is copied into bytes that the slice owns, so the readers do not lean on the caller's
  // buffer.
  const auto readers = orvalin::open_columnar_reader(
      orvalin::FileSlice(orvalin::OwnedBytes::from_vector({data.begin(), data.end()})), fuzz_schema_handle());
  if (!readers) return;
  // "j.k" reaches inside the JSON object, and "zz" names no field of the schema.
  static constexpr std::array<std::string_view, 6> kPaths = {"n", "t", "ip", "j.k", "fact_id", "zz"};
  static constexpr std::array<orvalin::ColumnType, 8> kTypes = {
      orvalin::ColumnType::I64, orvalin::ColumnType::U64,  orvalin::ColumnType::F64,    orvalin::ColumnType::Bytes,
      orvalin::ColumnType::Str, orvalin::ColumnType::Bool, orvalin::ColumnType::IpAddr, orvalin::ColumnType::DateTime};
  for (const std::string_view path : kPaths) {
    // First come the columns that the directory itself lists under the path, whatever their type.
    if (const auto listed = orvalin::list_columns(*readers->columnar, path)) {
      for (const auto& handle : *listed) read_handle(handle);
    }
    // Then each type is asked for by name, including those the schema does not give the field, so
    // that mismatched lookups run too.
    for (const orvalin::ColumnType type : kTypes) {
      const auto handle = orvalin::find_fast_field_columns(*readers, path, type);
      // The outer value may be a failure and the inner one may be absent, so both are tested
      // before the double dereference.
      if (handle && *handle) read_handle(**handle);
    }
    // Last, the path is opened with no type named, which leaves the choice to the reader.
    const auto codes = orvalin::open_fast_field_column(*readers, path, std::nullopt);
    if (codes && *codes) orvalin::testing::read_column((*codes)->column);
  }
}

}  // namespace tolvaran::fuzz

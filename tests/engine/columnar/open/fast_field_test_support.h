#pragma once
// Helpers of the column opening tests: columnar files written by the kit from typed columns,
// opened with a schema, and columns read back doc by doc.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/columnar/open/dynamic_column.h"
#include "engine/columnar/reader/columnar_reader.h"
#include "engine/columnar/reader/list_columns.h"
#include "engine/json/json_parser.h"
#include "engine/schema/schema_reader.h"
#include "tools/engine_kit/columnar/fast_fields/fast_field_writer.h"
#include "tools/engine_kit/columnar/reader/columnar_writer.h"

namespace orvalin::testing {

using kit::ByteVector;
using kit::DocValues;

inline SchemaHandle schema_of(std::string_view text) {
  auto value = json::parse_json(text);
  EXPECT_TRUE(value) << value.error().message;
  if (!value) return nullptr;
  auto schema = deserialize_schema(*value);
  EXPECT_TRUE(schema) << schema.error().message;
  return schema ? *schema : nullptr;
}

inline ByteVector text_column(const DocValues<std::string>& docs, std::uint32_t format_version) {
  auto bytes = kit::write_text_column(docs, format_version);
  EXPECT_TRUE(bytes) << bytes.error();
  return bytes ? *bytes : ByteVector{};
}

inline kit::WrittenColumnarFile write_file(const kit::ColumnarFileInput& input) {
  auto written = kit::write_columnar_file(input);
  EXPECT_TRUE(written) << written.error();
  return written ? std::move(*written) : kit::WrittenColumnarFile{};
}

// The file over a shared handle; its schema may be null where no lookup runs.
inline FastFieldReaders open_file(FileSlice file, SchemaHandle schema) {
  auto readers = open_columnar_reader(std::move(file), std::move(schema));
  EXPECT_TRUE(readers) << readers.error().message();
  return readers ? std::move(*readers) : FastFieldReaders{};
}

inline FastFieldReaders open_file(const kit::ColumnarFileInput& input, SchemaHandle schema) {
  return open_file(FileSlice(OwnedBytes::from_vector(write_file(input).bytes)), std::move(schema));
}

// The one listed column of `name` with `type`.
inline ColumnHandle handle_of(const FastFieldReaders& readers, const std::string& name, ColumnType type) {
  auto listed = list_columns(*readers.columnar, name);
  EXPECT_TRUE(listed) << listed.error().message();
  if (listed) {
    for (auto& handle : *listed) {
      if (handle.column_type == type) return std::move(handle);
    }
  }
  ADD_FAILURE() << "no column " << name << " of type " << column_type_name(type);
  return ColumnHandle{FileSlice::empty_file_slice(), 0, type};
}

// Each doc's values, in value-row order.
template <class T>
DocValues<T> doc_values(const Column<T>& column) {
  DocValues<T> docs;
  for (std::uint32_t doc = 0; doc < column.num_docs(); ++doc) {
    docs.emplace_back();
    const auto rows = column.index.value_row_range_of_doc(doc);
    for (std::uint32_t row = rows.start; row < rows.end; ++row) docs.back().push_back(column.values->get_val(row));
  }
  return docs;
}

// The column of kind K, read doc by doc; empty (and a failure) for any other kind.
template <DynamicColumnKind K>
auto dynamic_doc_values(const DynamicColumn& column) {
  const auto* typed = column.get_if<K>();
  EXPECT_NE(typed, nullptr) << "opened as kind " << static_cast<int>(column.kind()) << ", not "
                            << static_cast<int>(K);
  using Typed = DynamicColumn::Alternative<K>;
  if constexpr (requires(const Typed& c) { c.term_ord_column; }) {
    return typed ? doc_values(typed->term_ord_column) : decltype(doc_values(typed->term_ord_column)){};
  } else {
    return typed ? doc_values(*typed) : decltype(doc_values(*typed)){};
  }
}

}  // namespace orvalin::testing

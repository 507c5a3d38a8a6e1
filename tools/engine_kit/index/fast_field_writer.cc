/*
 * Collects the fast-field values of documents in memory, one row per document in each fast field's
 * column, and serialises them on finish. Values are split on arrival: text and bytes are kept as
 * byte strings, everything else as u64 codes. The field's type then decides which of the two lists
 * finish reads. Documents must be added in doc id order, as a row's position is its only link to
 * the document.
 */
#include "tools/engine_kit/index/fast_field_writer.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/columnar/column_values/u64_based/value_mapping.h"
#include "engine/columnar/reader/column_type.h"
#include "tools/engine_kit/columnar/fast_fields/fast_field_writer.h"
#include "tools/engine_kit/columnar/reader/columnar_writer.h"

namespace orvalin::kit {
namespace {

// Both the column indexes and the file's footer use this value; they must agree, because the
// layout of a multivalued index depends on the version.
constexpr std::uint32_t kColumnarFormatVersion = 2;

std::uint8_t column_type_code(FieldTypeTag tag) {
  switch (tag) {
    case FieldTypeTag::I64: return static_cast<std::uint8_t>(ColumnType::I64);
    case FieldTypeTag::U64: return static_cast<std::uint8_t>(ColumnType::U64);
    case FieldTypeTag::F64: return static_cast<std::uint8_t>(ColumnType::F64);
    case FieldTypeTag::Bytes: return static_cast<std::uint8_t>(ColumnType::Bytes);
    case FieldTypeTag::Bool: return static_cast<std::uint8_t>(ColumnType::Bool);
    case FieldTypeTag::Date: return static_cast<std::uint8_t>(ColumnType::DateTime);
    // Text fields land here, as does a tag without a case above.
    default: return static_cast<std::uint8_t>(ColumnType::Str);
  }
}

// Takes numbers, bools and dates only: add_value must have handled text and bytes first, since
// std::get throws on any kind but DateTime at the end.
std::uint64_t code_of(const DocValue& value) {
  if (const auto* v = std::get_if<std::uint64_t>(&value)) return columnar::value_to_u64(*v);
  if (const auto* v = std::get_if<std::int64_t>(&value)) return columnar::value_to_u64(*v);
  if (const auto* v = std::get_if<double>(&value)) return columnar::value_to_u64(*v);
  if (const auto* v = std::get_if<bool>(&value)) return columnar::value_to_u64(*v);
  return columnar::value_to_u64(std::get<DateTime>(value));
}

}  // namespace

FastFieldWriter::FastFieldWriter(const Schema& schema, const TokenizerManager& tokenizers)
    : schema_(schema), tokenizers_(tokenizers) {
  for (Field field = 0; field < schema.num_fields(); ++field) {
    // The lookup itself creates an empty column. Being in the map is what marks a field as fast
    // later on.
    if (field_is_fast(schema.get_field_entry(field).field_type)) columns_[field];
  }
}

// Appends to the column's last row, which add_document must have opened; calling back() on an
// empty list is undefined.
std::expected<void, std::string> FastFieldWriter::add_value(Field field, const DocValue& value, FieldColumn& column) {
  if (const auto* bytes = std::get_if<BytesValue>(&value)) {
    column.byte_values.back().push_back(*bytes);
    return {};
  }
  const auto* text = std::get_if<std::string>(&value);
  if (text == nullptr) {
    column.codes.back().push_back(code_of(value));
    return {};
  }
  const FieldEntry& entry = schema_.get_field_entry(field);
  const auto* with_tokenizer = std::get_if<FastFieldEnabledWithTokenizer>(&entry.field_type.text_options()->fast.value);
  // Without a tokenizer the whole text is kept as one value, even when it is empty.
  if (with_tokenizer == nullptr) {
    column.byte_values.back().emplace_back(text->begin(), text->end());
    return {};
  }
  auto analyzer = tokenizers_.get(with_tokenizer->with_tokenizer.name);
  if (!analyzer) {
    return std::unexpected(fmt::format("field '{}' names the fast-field tokenizer '{}', which is not registered",
                                       entry.name, with_tokenizer->with_tokenizer.name));
  }
  auto stream = analyzer->token_stream(*text);
  // Each token becomes a value of its own, so one text may make the column multivalued, and a text
  // without tokens adds none.
  while (stream->advance()) {
    const std::string& token = stream->token().text;
    column.byte_values.back().emplace_back(token.begin(), token.end());
  }
  return {};
}

std::expected<void, std::string> FastFieldWriter::add_document(const Document& document) {
  // A row is opened in both lists of each column before any value is looked at, so a document
  // without a value for a field still takes up an empty row there. Skipping it would shift the
  // values of later documents onto the wrong doc.
  for (auto& [field, column] : columns_) {
    column.codes.emplace_back();
    column.byte_values.emplace_back();
  }
  for (const DocFieldValue& value : document.values()) {
    auto column = columns_.find(value.field);
    // The document may carry fields that are not fast; they have no column and are passed over.
    if (column == columns_.end()) continue;
    if (auto added = add_value(value.field, value.value, column->second); !added) return added;
  }
  ++doc_count_;
  return {};
}

std::expected<std::vector<std::uint8_t>, std::string> FastFieldWriter::finish() const {
  ColumnarFileInput file;
  file.num_rows = doc_count_;
  file.format_version = kColumnarFormatVersion;
  for (const auto& [field, column] : columns_) {
    const FieldEntry& entry = schema_.get_field_entry(field);
    const std::uint8_t type_code = column_type_code(entry.field_type.tag());
    const bool holds_bytes = type_code == static_cast<std::uint8_t>(ColumnType::Str) ||
                             type_code == static_cast<std::uint8_t>(ColumnType::Bytes);
    // Only the list that matches the column type is examined, as the other one holds rows too.
    // Testing for rows instead of values would not do: each document adds an empty one.
    const bool any_value = holds_bytes ? std::ranges::any_of(column.byte_values, [](auto& v) { return !v.empty(); })
                                       : std::ranges::any_of(column.codes, [](auto& v) { return !v.empty(); });
    // A field that no document filled gets no column in the file, though num_rows still counts all
    // documents.
    if (!any_value) continue;
    std::vector<std::uint8_t> bytes;
    if (holds_bytes) {
      auto written = write_text_column(column.byte_values, kColumnarFormatVersion);
      // The field name is added here because the inner writer knows only the values.
      if (!written) return std::unexpected(fmt::format("the column of field '{}': {}", entry.name, written.error()));
      bytes = std::move(*written);
    } else {
      bytes = write_code_column(column.codes, kColumnarFormatVersion);
    }
    // The order in which columns are added does not matter, since write_columnar_file sorts them
    // by key.
    file.columns.push_back(ColumnInput{.name = entry.name, .type_code = type_code, .bytes = std::move(bytes)});
  }
  auto written = write_columnar_file(file);
  if (!written) return std::unexpected(fmt::format("the fast-field file: {}", written.error()));
  // The move hands the buffer over; naming the member alone would copy the whole file.
  return std::move(written->bytes);
}

}  // namespace orvalin::kit

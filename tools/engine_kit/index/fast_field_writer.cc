#include "tools/engine_kit/index/fast_field_writer.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/columnar/column_values/u64_based/value_mapping.h"
#include "engine/columnar/reader/column_type.h"
#include "tools/engine_kit/columnar/column_index/column_index_writer.h"
#include "tools/engine_kit/columnar/column_values/column_values_writer.h"
#include "tools/engine_kit/columnar/reader/columnar_writer.h"
#include "tools/engine_kit/sstable/sstable_writer.h"

namespace orvalin::kit {
namespace {

constexpr std::uint32_t kColumnarFormatVersion = 2;

std::uint8_t column_type_code(FieldTypeTag tag) {
  switch (tag) {
    case FieldTypeTag::I64: return static_cast<std::uint8_t>(ColumnType::I64);
    case FieldTypeTag::U64: return static_cast<std::uint8_t>(ColumnType::U64);
    case FieldTypeTag::F64: return static_cast<std::uint8_t>(ColumnType::F64);
    case FieldTypeTag::Bytes: return static_cast<std::uint8_t>(ColumnType::Bytes);
    case FieldTypeTag::Bool: return static_cast<std::uint8_t>(ColumnType::Bool);
    case FieldTypeTag::Date: return static_cast<std::uint8_t>(ColumnType::DateTime);
    default: return static_cast<std::uint8_t>(ColumnType::Str);
  }
}

std::uint64_t code_of(const DocValue& value) {
  if (const auto* v = std::get_if<std::uint64_t>(&value)) return columnar::value_to_u64(*v);
  if (const auto* v = std::get_if<std::int64_t>(&value)) return columnar::value_to_u64(*v);
  if (const auto* v = std::get_if<double>(&value)) return columnar::value_to_u64(*v);
  if (const auto* v = std::get_if<bool>(&value)) return columnar::value_to_u64(*v);
  return columnar::value_to_u64(std::get<DateTime>(value));
}

// The column index that fits how many values each doc holds: full when every doc holds one,
// optional when none holds more, multivalued otherwise.
std::vector<std::uint8_t> column_index_of(const std::vector<std::uint32_t>& counts) {
  if (std::ranges::all_of(counts, [](std::uint32_t c) { return c == 1; })) return write_full_column_index();
  if (std::ranges::all_of(counts, [](std::uint32_t c) { return c <= 1; })) {
    std::vector<std::uint32_t> docs;
    for (std::uint32_t doc = 0; doc < counts.size(); ++doc) {
      if (counts[doc] == 1) docs.push_back(doc);
    }
    return write_optional_column_index(static_cast<std::uint32_t>(counts.size()), docs);
  }
  return write_multivalued_column_index(counts, kColumnarFormatVersion);
}

std::vector<std::uint8_t> u64_column_of(const std::vector<std::vector<std::uint64_t>>& per_doc) {
  std::vector<std::uint32_t> counts;
  std::vector<std::uint64_t> rows;
  for (const auto& values : per_doc) {
    counts.push_back(static_cast<std::uint32_t>(values.size()));
    rows.insert(rows.end(), values.begin(), values.end());
  }
  return write_u64_column(column_index_of(counts), write_bit_packed_values(rows));
}

// A sorted dictionary of the distinct values and, per doc, the ordinals of its values.
std::expected<std::vector<std::uint8_t>, std::string> bytes_column_of(
    const std::vector<std::vector<std::vector<std::uint8_t>>>& per_doc) {
  std::vector<Key> keys;
  for (const auto& values : per_doc) keys.insert(keys.end(), values.begin(), values.end());
  std::ranges::sort(keys);
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  std::vector<std::vector<std::uint64_t>> ordinals;
  for (const auto& values : per_doc) {
    auto& doc_ordinals = ordinals.emplace_back();
    for (const auto& value : values) {
      doc_ordinals.push_back(static_cast<std::uint64_t>(std::ranges::lower_bound(keys, value) - keys.begin()));
    }
  }
  auto dictionary = write_sstable(SSTableInput{.keys = std::move(keys), .values = {}, .options = {}});
  if (!dictionary) return std::unexpected(dictionary.error());
  return write_bytes_column(dictionary->bytes, u64_column_of(ordinals));
}

}  // namespace

FastFieldWriter::FastFieldWriter(const Schema& schema, const TokenizerManager& tokenizers)
    : schema_(schema), tokenizers_(tokenizers) {
  for (Field field = 0; field < schema.num_fields(); ++field) {
    if (field_is_fast(schema.get_field_entry(field).field_type)) columns_[field];
  }
}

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
  while (stream->advance()) {
    const std::string& token = stream->token().text;
    column.byte_values.back().emplace_back(token.begin(), token.end());
  }
  return {};
}

std::expected<void, std::string> FastFieldWriter::add_document(const Document& document) {
  for (auto& [field, column] : columns_) {
    column.codes.emplace_back();
    column.byte_values.emplace_back();
  }
  for (const DocFieldValue& value : document.values()) {
    auto column = columns_.find(value.field);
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
    const bool any_value = holds_bytes ? std::ranges::any_of(column.byte_values, [](auto& v) { return !v.empty(); })
                                       : std::ranges::any_of(column.codes, [](auto& v) { return !v.empty(); });
    if (!any_value) continue;
    std::vector<std::uint8_t> bytes;
    if (holds_bytes) {
      auto written = bytes_column_of(column.byte_values);
      if (!written) return std::unexpected(fmt::format("the column of field '{}': {}", entry.name, written.error()));
      bytes = std::move(*written);
    } else {
      bytes = u64_column_of(column.codes);
    }
    file.columns.push_back(ColumnInput{.name = entry.name, .type_code = type_code, .bytes = std::move(bytes)});
  }
  auto written = write_columnar_file(file);
  if (!written) return std::unexpected(fmt::format("the fast-field file: {}", written.error()));
  return std::move(written->bytes);
}

}  // namespace orvalin::kit

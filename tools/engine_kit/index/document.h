#pragma once
// A document to index: the values of its fields, in the order they were added. A field may
// hold several values; text values are analysed by the field's tokenizer, the others are
// indexed, kept in fast-field columns and stored as they are.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/schema/schema.h"
#include "engine/storage/display_text.h"

namespace orvalin::kit {

using BytesValue = std::vector<std::uint8_t>;
// One value, by the kind of field it belongs to: text, u64, i64, f64, bool, date or bytes.
using DocValue = std::variant<std::string, std::uint64_t, std::int64_t, double, bool, DateTime, BytesValue>;

struct DocFieldValue {
  Field field = 0;
  DocValue value;
};

class Document {
 public:
  Document& add_text(Field field, std::string_view text) { return add<std::string>(field, text); }
  Document& add_u64(Field field, std::uint64_t value) { return add<std::uint64_t>(field, value); }
  Document& add_i64(Field field, std::int64_t value) { return add<std::int64_t>(field, value); }
  Document& add_f64(Field field, double value) { return add<double>(field, value); }
  Document& add_bool(Field field, bool value) { return add<bool>(field, value); }
  Document& add_date(Field field, DateTime value) { return add<DateTime>(field, value); }
  Document& add_bytes(Field field, BytesValue value) { return add<BytesValue>(field, std::move(value)); }

  std::span<const DocFieldValue> values() const { return values_; }

 private:
  // Built in place: the value is never moved through a temporary variant.
  template <class T, class Arg>
  Document& add(Field field, Arg&& value) {
    DocFieldValue& slot = values_.emplace_back();
    slot.field = field;
    slot.value.emplace<T>(std::forward<Arg>(value));
    return *this;
  }
  std::vector<DocFieldValue> values_;
};

// The name of a value's kind, for messages: "text", "u64", "i64", "f64", "bool", "date", "bytes".
std::string_view doc_value_kind_name(const DocValue& value);

}  // namespace orvalin::kit

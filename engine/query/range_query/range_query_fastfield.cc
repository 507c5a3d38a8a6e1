/*
 * Opens the scorer of a range query over one segment's fast-field columns. The weight takes the
 * field from whichever bound is present, checks the term against the schema, works out the column
 * name and hands over to a helper for the field's type. The helpers turn both bounds into the
 * column's value space and pass them, with the column, to the range scorers. A segment without the
 * column gives an empty scorer; bad arguments and read failures are returned as errors, while
 * broken internal assumptions go to invariant_failed. Explaining a doc runs the same path and
 * seeks to that doc.
 */
#include "engine/query/range_query/range_query_fastfield.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "engine/columnar/open/fast_field_columns.h"
#include "engine/columnar/open/open_dynamic_column.h"
#include "engine/query/all_scorer.h"
#include "engine/query/empty_scorer.h"
#include "engine/query/range_query/column_range_scorer.h"
#include "engine/query/range_query/fast_field_bounds.h"
#include "engine/schema/options_debug.h"
#include "engine/storage/invariant.h"

namespace orvalin {
namespace {

constexpr std::array kNumericColumnTypes{ColumnType::U64, ColumnType::I64, ColumnType::F64, ColumnType::DateTime};
// Numbers under a JSON path may sit in a column of any of these types, so a bound can be of
// another type than the column and has to be converted once the column is known.
constexpr std::array kJsonNumberColumnTypes{ColumnType::F64, ColumnType::I64, ColumnType::U64};
constexpr std::array kDateColumnTypes{ColumnType::DateTime};

// The answer for a column the segment does not have: no doc there holds a value, so the range
// matches nothing and the search goes on.
ScorerBox empty_scorer() { return std::make_unique<EmptyScorer>(); }

// The term's bytes after its JSON path: the inner type code, then the value.
std::span<const std::uint8_t> json_value_of(const Term& term) {
  const auto key = term_key_bytes(term);
  // The first zero byte ends the path, so zero bytes inside the value that follows do no harm.
  const auto end = std::ranges::find(key, std::uint8_t{0});
  if (term_type_code(term) != ValueType::Json || end == key.end()) invariant_failed("expected json type in term");
  // Steps over the zero byte itself: with path "ab" the zero is at index 2 and the value starts at
  // index 3.
  const auto value = key.subspan(static_cast<std::size_t>(end - key.begin()) + 1);
  // Callers read the type code at index 0 without a test of their own, so at least one byte must
  // be left.
  if (value.empty()) invariant_failed("The term has an invalid type code");
  return value;
}

// The column of a JSON term is named after the field, a dot and the term's path.
std::string column_name_of(const FieldEntry& entry, const Term& term) {
  if (term_type_code(term) != ValueType::Json) return entry.name;
  const auto key = term_key_bytes(term);
  const auto end = std::ranges::find(key, std::uint8_t{0});
  if (end == key.end()) return entry.name;
  // Field "attrs" with path "color" names the column "attrs.color".
  return entry.name + "." + std::string(key.begin(), end);
}

// An unbounded end returns before its value is touched, as it carries no term to read.
KeyBound key_bound(const Bound<Term>& bound) {
  if (bound.kind == BoundKind::Unbounded) return KeyBound::unbounded();
  return KeyBound{bound.kind, term_value_bytes(bound.value)};
}

// The range over a bytes or text column: the key bounds become ordinal bounds through the
// column's own dictionary, and the column's ordinals are scanned.
EngineResult<ScorerBox> ordinal_range_scorer(const BytesColumn& column, const Bound<Term>& lower,
                                             const Bound<Term>& upper, Score boost) {
  // Ordinals have meaning only within the dictionary they came from, so the bounds are looked up
  // afresh for each column opened.
  auto low = lower_ordinal_bound(*column.dictionary, key_bound(lower));
  if (!low) return engine_failure(EngineError(std::move(low.error())));
  auto high = upper_ordinal_bound(*column.dictionary, key_bound(upper));
  if (!high) return engine_failure(EngineError(std::move(high.error())));
  // The column is only borrowed here, so its ordinal column is copied into the scorer, which lives
  // on after this call.
  return code_range_scorer(column.term_ord_column, *low, *high, boost);
}

EngineResult<ScorerBox> numeric_scorer(const FastFieldReaders& fast, const std::string& name,
                                       const Bound<Term>& lower, const Bound<Term>& upper, Score boost) {
  // Both bounds are decoded before the column is opened, so a malformed term is reported even for
  // a segment that lacks the column.
  auto low = numeric_code_bound(lower);
  if (!low) return engine_failure(std::move(low.error()));
  auto high = numeric_code_bound(upper);
  if (!high) return engine_failure(std::move(high.error()));
  auto column = open_fast_field_column(fast, name, kNumericColumnTypes);
  if (!column) return engine_failure(std::move(column.error()));
  // There are two layers to test: the outer one holds a failure to open, the inner one says
  // whether the column exists.
  if (!*column) return empty_scorer();
  // The codes are used as decoded, with no conversion to the column's type as json_scorer makes,
  // so the terms must be encoded in the type the column holds.
  return code_range_scorer(std::move((*column)->column), *low, *high, boost);
}

EngineResult<ScorerBox> ip_scorer(const FastFieldReaders& fast, const std::string& name, const Bound<Term>& lower,
                                  const Bound<Term>& upper, Score boost) {
  // As in numeric_scorer, a term that is no address is an error whether or not the segment has the
  // column.
  auto low = ip_address_bound(lower);
  if (!low) return engine_failure(std::move(low.error()));
  auto high = ip_address_bound(upper);
  if (!high) return engine_failure(std::move(high.error()));
  auto column = open_ip_fast_field_column(fast, name);
  if (!column) return engine_failure(std::move(column.error()));
  if (!*column) return empty_scorer();
  return ip_range_scorer(std::move(**column), *low, *high, boost);
}

EngineResult<ScorerBox> text_scorer(const FastFieldReaders& fast, const std::string& name, const Bound<Term>& lower,
                                    const Bound<Term>& upper, Score boost) {
  // The column comes first here, since its dictionary is needed to resolve the bounds; without the
  // column the bounds are not looked at.
  auto column = open_str_fast_field_column(fast, name);
  if (!column) return engine_failure(std::move(column.error()));
  if (!*column) return empty_scorer();
  return ordinal_range_scorer(**column, lower, upper, boost);
}

EngineResult<ScorerBox> bytes_scorer(const FastFieldReaders& fast, const std::string& name, const Bound<Term>& lower,
                                     const Bound<Term>& upper, Score boost) {
  // Bytes columns are reached in two steps: the handle is found by name and type, then opened into
  // a dynamic column that has to be asked for its bytes form.
  auto handle = find_fast_field_columns(fast, name, ColumnType::Bytes);
  if (!handle) return engine_failure(std::move(handle.error()));
  if (!*handle) return empty_scorer();
  auto opened = open_dynamic_column(**handle);
  if (!opened) return engine_failure(EngineError(std::move(opened.error())));
  // Points into `opened`, which therefore has to stay alive until the scorer has been built.
  const BytesColumn* column = opened->get_if<DynamicColumnKind::Bytes>();
  if (column == nullptr) return empty_scorer();
  return ordinal_range_scorer(*column, lower, upper, boost);
}

// A JSON number bound: the inner type code and 8 big-endian value bytes.
Bound<JsonNumber> json_number_bound(const Bound<Term>& bound, std::uint8_t inner) {
  if (bound.kind == BoundKind::Unbounded) return Bound<JsonNumber>::unbounded();
  const auto value = json_value_of(bound.value);
  // `inner` comes from the bound that chose the decoder, so this really tests the other bound:
  // decoding an I64 bound as F64 bytes would give an unrelated number.
  if (value[0] != inner) invariant_failed("the bounds of a JSON range hold values of different types");
  // One type code byte and 8 value bytes make 9; the fixed-size subspan below relies on it.
  if (value.size() != 9) invariant_failed("a JSON number term holds 8 value bytes");
  const auto bytes = value.subspan<1, 8>();
  switch (static_cast<ValueType>(inner)) {
    case ValueType::I64: return {bound.kind, JsonNumber::of(decode_i64_key(bytes))};
    case ValueType::F64: return {bound.kind, JsonNumber::of(decode_f64_key(bytes))};
    // Reached only for U64, as json_scorer calls this for the three number types alone.
    default: return {bound.kind, JsonNumber::of(decode_u64_key(bytes))};
  }
}

// A JSON date bound: its 8 value bytes taken as the code.
CodeBound json_date_bound(const Bound<Term>& bound) {
  if (bound.kind == BoundKind::Unbounded) return CodeBound::unbounded();
  const auto value = json_value_of(bound.value);
  if (value[0] != static_cast<std::uint8_t>(ValueType::Date)) {
    invariant_failed("the bounds of a JSON range hold values of different types");
  }
  if (value.size() != 9) invariant_failed("a JSON date term holds 8 value bytes");
  // No conversion is needed, because json_scorer opens nothing but a DateTime column for dates.
  return {bound.kind, decode_u64_key(value.subspan<1, 8>())};
}

EngineResult<ScorerBox> json_scorer(const FastFieldReaders& fast, const std::string& name, const Term& chosen,
                                    const Bound<Term>& lower, const Bound<Term>& upper, Score boost) {
  // The type code inside the chosen term, not the schema, decides how the range is read, since one
  // JSON field can hold values of several types.
  const std::uint8_t inner = json_value_of(chosen)[0];
  switch (static_cast<ValueType>(inner)) {
    case ValueType::Str: {
      // Past this point text bounds are handled as plain bytes, so a bound of another type would
      // be looked up in the dictionary as if it were text. The check has to come before that.
      for (const Bound<Term>* bound : {&lower, &upper}) {
        if (bound->kind != BoundKind::Unbounded && json_value_of(bound->value)[0] != inner) {
          invariant_failed("the bounds of a JSON range hold values of different types");
        }
      }
      return text_scorer(fast, name, lower, upper, boost);
    }
    case ValueType::U64:
    case ValueType::I64:
    case ValueType::F64: {
      auto column = open_fast_field_column(fast, name, kJsonNumberColumnTypes);
      if (!column) return engine_failure(std::move(column.error()));
      if (!*column) return empty_scorer();
      // The column is opened before the bounds are converted because its type steers the
      // conversion. A float lower bound of 2.5 becomes Included 3 on an integer column but stays
      // 2.5 on a float one.
      const ColumnType column_type = (*column)->column_type;
      // The bound conversion treats any type it does not know as a float, so other types must be
      // stopped here.
      if (column_type != ColumnType::I64 && column_type != ColumnType::U64 && column_type != ColumnType::F64) {
        invariant_failed(
            fmt::format("internal error: couldn't cast to numerical_type: {}", column_type_name(column_type)));
      }
      const CodeBound low = json_lower_code_bound(json_number_bound(lower, inner), column_type);
      const CodeBound high = json_upper_code_bound(json_number_bound(upper, inner), column_type);
      return code_range_scorer(std::move((*column)->column), low, high, boost);
    }
    case ValueType::Date: {
      auto column = open_fast_field_column(fast, name, kDateColumnTypes);
      if (!column) return engine_failure(std::move(column.error()));
      if (!*column) return empty_scorer();
      return code_range_scorer(std::move((*column)->column), json_date_bound(lower), json_date_bound(upper), boost);
    }
    case ValueType::Bytes:
    case ValueType::Facet:
    case ValueType::Json:
    case ValueType::Bool:
    case ValueType::IpAddr:
      // These types can arrive in a caller's query, so they are answered with an error instead of
      // invariant_failed.
      return engine_failure(InvalidArgument{fmt::format("unsupported value bytes type in json term value_bytes {}",
                                                        fmt_value_type(term_type_code(chosen)))});
  }
  // Each case above returns, so this is reached only when the byte is none of the listed type
  // codes.
  invariant_failed("The term has an invalid type code");
}

}  // namespace

EngineResult<ScorerBox> FastFieldRangeWeight::scorer(const SegmentReader& reader, Score boost) const {
  // With no bound there is no term to name a field, so every doc up to max_doc matches, with or
  // without a value.
  if (lower_.kind == BoundKind::Unbounded && upper_.kind == BoundKind::Unbounded) {
    return std::make_unique<AllScorer>(reader.max_doc());
  }
  // Field, path and value type are taken from this one term. When both ends are bounded, the upper
  // term must belong to the same field and path, as the column name is built from the lower one.
  const Term& term = lower_.kind != BoundKind::Unbounded ? lower_.value : upper_.value;
  const Schema& schema = *reader.schema();
  // Must come before the entry is fetched, since the ordinal comes from the term and not from this
  // schema.
  if (term.field() >= schema.num_fields()) {
    invariant_failed(fmt::format("field {} is beyond the schema's {} fields", term.field(), schema.num_fields()));
  }
  const FieldEntry& entry = schema.get_field_entry(term.field());
  const ValueType term_type = term_type_code(term);
  // The helpers decode key bytes by field type, so a term of another type must not get past this
  // point.
  if (entry.field_type.value_type() != term_type) {
    invariant_failed(fmt::format("Field is of type {}, but got term of type {}", debug_text(entry.field_type),
                                 fmt_value_type(term_type)));
  }
  const std::string name = column_name_of(entry, term);
  const FastFieldReaders& fast = reader.fast_fields();
  switch (entry.field_type.tag()) {
    case FieldTypeTag::U64:
    case FieldTypeTag::I64:
    case FieldTypeTag::F64:
    case FieldTypeTag::Bool:
    case FieldTypeTag::Date:
      return numeric_scorer(fast, name, lower_, upper_, boost);
    case FieldTypeTag::IpAddr:
      return ip_scorer(fast, name, lower_, upper_, boost);
    case FieldTypeTag::Str:
      return text_scorer(fast, name, lower_, upper_, boost);
    case FieldTypeTag::Bytes:
      return bytes_scorer(fast, name, lower_, upper_, boost);
    case FieldTypeTag::JsonObject:
      // JSON alone also needs the chosen term, whose inner type code picks the kind of column to
      // open.
      return json_scorer(fast, name, term, lower_, upper_, boost);
    case FieldTypeTag::Facet:
      break;
  }
  invariant_failed(debug_text(entry.field_type));
}

EngineResult<Explanation> FastFieldRangeWeight::explain(const SegmentReader& reader, DocId doc) const {
  // A new scorer is opened for each call and given a boost of 1, so the value explained is the
  // unboosted score.
  auto opened = scorer(reader, 1.0f);
  if (!opened) return engine_failure(std::move(opened.error()));
  // Seek lands on the first match at or after the doc, so landing on another doc means this one is
  // not in the range.
  if ((*opened)->seek(doc) != doc) return engine_failure(doc_does_not_match(doc));
  return Explanation("Const", (*opened)->score());
}

}  // namespace orvalin

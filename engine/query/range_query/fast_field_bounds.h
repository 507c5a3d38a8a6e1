#pragma once
// The bounds of a fast-field range turned into the column's value space: unsigned 64-bit codes
// that order like the values (numbers, dates, term ordinals) or 16-byte addresses. A range that
// can match nothing is left to the scorer as an Excluded bound at the end of the code space
// (Excluded 2^64 − 1 below, Excluded 0 above), which it refuses.
#include <cstdint>
#include <vector>

#include "engine/columnar/column_values/u128_based/compact_space_views.h"
#include "engine/columnar/reader/column_type.h"
#include "engine/schema/bound.h"
#include "engine/schema/term.h"
#include "engine/sstable/dictionary.h"
#include "engine/storage/engine_error.h"

namespace orvalin {

using CodeBound = Bound<std::uint64_t>;
using IpBound = Bound<columnar::Ipv6Addr>;
using KeyBound = Bound<std::vector<std::uint8_t>>;

// A numeric term's 8 value bytes, big-endian, as they are: the value's code. A term of another
// type or length is the invalid argument "Expected term with u64, i64, f64 or date, but got "
// followed by the term's debug text.
EngineResult<CodeBound> numeric_code_bound(const Bound<Term>& bound);
// An address term's 16 value bytes; anything else is the invalid argument "Expected ip address".
EngineResult<IpBound> ip_address_bound(const Bound<Term>& bound);

// The ordinal bounds that select the same keys of a sorted dictionary as the key bounds: an
// absent key stands between two ordinals. A dictionary read failure is returned.
IoResult<CodeBound> lower_ordinal_bound(const SSTableDictionary& dictionary, const KeyBound& bound);
IoResult<CodeBound> upper_ordinal_bound(const SSTableDictionary& dictionary, const KeyBound& bound);

// A number read from a JSON term, to be compared with a numeric column of another type.
struct JsonNumber {
  enum class Type : std::uint8_t { I64, U64, F64 };
  Type type = Type::U64;
  std::int64_t i64 = 0;
  std::uint64_t u64 = 0;
  double f64 = 0.0;

  static JsonNumber of(std::int64_t v) { return {Type::I64, v, 0, 0.0}; }
  static JsonNumber of(std::uint64_t v) { return {Type::U64, 0, v, 0.0}; }
  static JsonNumber of(double v) { return {Type::F64, 0, 0, v}; }
};

// A JSON number bound in the code space of an I64, U64 or F64 column. A value beyond the
// column's range opens the bound or matches nothing, as the side calls for. A float with a
// fraction bounding an integer column is rounded into the range: a lower bound of 2.5 admits
// 3 and up, an upper bound of 2.5 admits 2 and below. A NaN becomes Included 0.
CodeBound json_lower_code_bound(const Bound<JsonNumber>& bound, ColumnType column_type);
CodeBound json_upper_code_bound(const Bound<JsonNumber>& bound, ColumnType column_type);

}  // namespace orvalin

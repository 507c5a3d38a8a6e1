/*
 * Translates range bounds, given as terms, dictionary keys or JSON numbers, into bounds on the
 * codes or addresses a column stores. Codes order like the values they stand for, so a scorer can
 * compare them as plain integers. Numeric and address terms are decoded directly, keys are looked
 * up in a dictionary, and JSON numbers are converted to the column's own type. That last
 * conversion depends on which side of the range is bounded, since a value the column cannot hold
 * opens one side and closes the other.
 */
#include "engine/query/range_query/fast_field_bounds.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "engine/columnar/column_values/u64_based/value_mapping.h"

namespace orvalin {
namespace {

constexpr std::uint64_t kLastCode = std::numeric_limits<std::uint64_t>::max();
// The largest 64-bit integers have no exact double, so the range checks below compare with the
// powers of two, which do.
constexpr double kTwoPow64 = 18446744073709551616.0;
constexpr double kTwoPow63 = 9223372036854775808.0;

// A lower bound above every code, and an upper bound below every code.
CodeBound nothing_from_here() { return CodeBound::excluded(kLastCode); }
CodeBound nothing_up_to_here() { return CodeBound::excluded(0); }

std::string term_debug_text(const Term& term) {
  // The field number stands in when the term's text cannot be shown, so an error message can still
  // be built.
  return fmt_term(term).value_or(fmt::format("Term(field={})", term.field()));
}

bool is_whole(double x) { return std::trunc(x) == x; }

// Float-to-integer conversions saturate at the type's ends.
std::uint64_t saturate_u64(double x) {
  // Written as a negation so that a NaN also gives 0. Converting a double outside the target
  // type's range is undefined in C++, so both ends are settled before the cast.
  if (!(x > 0.0)) return 0;
  if (x >= kTwoPow64) return kLastCode;
  return static_cast<std::uint64_t>(x);
}
std::int64_t saturate_i64(double x) {
  // Unlike the unsigned version, this one does not stop a NaN before the cast; callers must screen
  // it first, as to_signed_column does.
  if (x >= kTwoPow63) return std::numeric_limits<std::int64_t>::max();
  if (x < -kTwoPow63) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(x);
}

enum class Side : std::uint8_t { Lower, Upper };

// A float with a fraction bounds an integer column from inside the range.
double round_inside(double x, Side side) { return side == Side::Lower ? std::ceil(x) : std::floor(x); }

CodeBound to_unsigned_column(BoundKind kind, const JsonNumber& n, Side side) {
  switch (n.type) {
    case JsonNumber::Type::U64:
      return {kind, n.u64};
    case JsonNumber::Type::I64:
      // Each unsigned value is above a negative number, so a negative lower bound excludes
      // nothing. The sign must be tested before the cast, which would turn −1 into 2^64 − 1.
      if (side == Side::Lower) return n.i64 < 0 ? CodeBound::unbounded() : CodeBound{kind, static_cast<std::uint64_t>(n.i64)};
      // Raising a negative bound to 0 gives Excluded 0, which matches nothing: "below −5" holds
      // for no unsigned value.
      if (kind == BoundKind::Excluded) return CodeBound::excluded(static_cast<std::uint64_t>(std::max<std::int64_t>(n.i64, 0)));
      return n.i64 < 0 ? nothing_up_to_here() : CodeBound::included(static_cast<std::uint64_t>(n.i64));
    case JsonNumber::Type::F64:
      break;
  }
  const double x = n.f64;
  if (std::isnan(x)) return CodeBound::included(0);
  if (side == Side::Lower) {
    if (x < 0.0) return CodeBound::unbounded();
    if (x > kTwoPow64) return nothing_from_here();
  } else {
    if (x < 0.0) return nothing_up_to_here();
    if (x > kTwoPow64) return CodeBound::included(kLastCode);
  }
  if (is_whole(x)) return {kind, saturate_u64(x)};
  // The rounded bound is Included even when the original was Excluded, because the fraction itself
  // already lies outside. "Above 2.5" becomes Included 3; carrying Excluded over would lose the 3.
  return CodeBound::included(saturate_u64(round_inside(x, side)));
}

// The kind passes through unchanged because value_to_u64 keeps the order of the values.
CodeBound signed_code(BoundKind kind, std::int64_t v) { return {kind, columnar::value_to_u64(v)}; }

CodeBound to_signed_column(BoundKind kind, const JsonNumber& n, Side side) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  switch (n.type) {
    case JsonNumber::Type::I64:
      return signed_code(kind, n.i64);
    case JsonNumber::Type::U64:
      // Tested before the cast below, which would make such a number negative. A lower bound of
      // 2^63 is above every signed value and matches nothing, while the same upper bound limits
      // nothing.
      if (n.u64 > static_cast<std::uint64_t>(kMax)) {
        return side == Side::Lower ? nothing_from_here() : CodeBound::unbounded();
      }
      return signed_code(kind, static_cast<std::int64_t>(n.u64));
    case JsonNumber::Type::F64:
      break;
  }
  const double x = n.f64;
  // This 0 is a column value put through value_to_u64, not the raw code 0 used for an unsigned
  // column.
  if (std::isnan(x)) return signed_code(BoundKind::Included, 0);
  if (side == Side::Lower) {
    if (x < -kTwoPow63) return CodeBound::unbounded();
    if (x > kTwoPow63) return nothing_from_here();
  } else {
    if (x < -kTwoPow63) return nothing_up_to_here();
    if (x > kTwoPow63) return signed_code(BoundKind::Included, kMax);
  }
  if (is_whole(x)) return signed_code(kind, saturate_i64(x));
  // Rounding follows the number line, not zero: a lower bound of −2.5 becomes −2 and an upper
  // bound of −2.5 becomes −3, both Included.
  return signed_code(BoundKind::Included, saturate_i64(round_inside(x, side)));
}

// Needs no side, since the number becomes a double and its kind is kept; nothing is opened, closed
// or rounded to a whole number here.
CodeBound to_float_column(BoundKind kind, const JsonNumber& n) {
  switch (n.type) {
    case JsonNumber::Type::I64: return {kind, columnar::value_to_u64(static_cast<double>(n.i64))};
    case JsonNumber::Type::U64: return {kind, columnar::value_to_u64(static_cast<double>(n.u64))};
    case JsonNumber::Type::F64: break;
  }
  return {kind, columnar::value_to_u64(n.f64)};
}

CodeBound json_code_bound(const Bound<JsonNumber>& bound, ColumnType column_type, Side side) {
  if (bound.kind == BoundKind::Unbounded) return CodeBound::unbounded();
  switch (column_type) {
    case ColumnType::U64: return to_unsigned_column(bound.kind, bound.value, side);
    case ColumnType::I64: return to_signed_column(bound.kind, bound.value, side);
    // Any type other than the two integer ones is coded as a float, so callers must pass only
    // numeric column types; json_scorer checks this beforehand.
    default: return to_float_column(bound.kind, bound.value);
  }
}

}  // namespace

EngineResult<CodeBound> numeric_code_bound(const Bound<Term>& bound) {
  if (bound.kind == BoundKind::Unbounded) return CodeBound::unbounded();
  const ValueType type = term_type_code(bound.value);
  const auto key = term_key_bytes(bound.value);
  const bool numeric =
      type == ValueType::U64 || type == ValueType::I64 || type == ValueType::F64 || type == ValueType::Date;
  // The length test also guards the decoding below, which reads exactly 8 bytes.
  if (!numeric || key.size() != 8) {
    return engine_failure(InvalidArgument{
        fmt::format("Expected term with u64, i64, f64 or date, but got {}", term_debug_text(bound.value))});
  }
  return CodeBound{bound.kind, decode_u64_key(key.first<8>())};
}

EngineResult<IpBound> ip_address_bound(const Bound<Term>& bound) {
  if (bound.kind == BoundKind::Unbounded) return IpBound::unbounded();
  const auto key = term_key_bytes(bound.value);
  // The copy below fills a fixed 16-byte address, so a key of any other length must be turned away
  // here.
  if (term_type_code(bound.value) != ValueType::IpAddr || key.size() != 16) {
    return engine_failure(InvalidArgument{"Expected ip address"});
  }
  IpBound out{bound.kind, {}};
  std::ranges::copy(key, out.value.begin());
  return out;
}

IoResult<CodeBound> lower_ordinal_bound(const SSTableDictionary& dictionary, const KeyBound& bound) {
  if (bound.kind == BoundKind::Unbounded) return CodeBound::unbounded();
  auto found = find_sstable_term_ord(dictionary, bound.value);
  if (!found) return io_failure(std::move(found.error()));
  if (bound.kind == BoundKind::Excluded && found->kind == SSTableTermOrd::Kind::Exact) {
    return CodeBound::excluded(found->ordinal);
  }
  // An absent key is given the ordinal of the next greater key, which belongs to the range
  // whatever the bound's kind. With keys a, c, e at ordinals 0, 1, 2, a lower bound of b becomes
  // Included 1; only Excluded c, an exact hit, becomes Excluded 1.
  return CodeBound::included(found->ordinal);
}

IoResult<CodeBound> upper_ordinal_bound(const SSTableDictionary& dictionary, const KeyBound& bound) {
  if (bound.kind == BoundKind::Unbounded) return CodeBound::unbounded();
  auto found = find_sstable_term_ord(dictionary, bound.value);
  if (!found) return io_failure(std::move(found.error()));
  if (bound.kind == BoundKind::Included && found->kind == SSTableTermOrd::Kind::Exact) {
    return CodeBound::included(found->ordinal);
  }
  // Covers an excluded key that is present and any absent key; both stop just before the ordinal
  // found. With keys a, c, e at 0, 1, 2, an upper bound of b becomes Excluded 1 and leaves only a.
  return CodeBound::excluded(found->ordinal);
}

CodeBound json_lower_code_bound(const Bound<JsonNumber>& bound, ColumnType column_type) {
  return json_code_bound(bound, column_type, Side::Lower);
}

CodeBound json_upper_code_bound(const Bound<JsonNumber>& bound, ColumnType column_type) {
  return json_code_bound(bound, column_type, Side::Upper);
}

}  // namespace orvalin

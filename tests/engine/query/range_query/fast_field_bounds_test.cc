// Bounds of a fast-field range in the column's code space: numeric and address terms, and JSON
// numbers compared with columns of another numeric type.
#include "engine/query/range_query/fast_field_bounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/columnar/column_values/u64_based/value_mapping.h"

namespace orvalin {
namespace {

constexpr std::uint64_t kLast = std::numeric_limits<std::uint64_t>::max();
constexpr std::int64_t kI64Max = std::numeric_limits<std::int64_t>::max();

// The two overloads take the type from the argument. A plain integer literal would be ambiguous
// between them, which is why the signed cases spell out std::int64_t{3}.
std::uint64_t code(std::int64_t v) { return columnar::value_to_u64(v); }
std::uint64_t code(double v) { return columnar::value_to_u64(v); }

enum class Side { Lower, Upper };

// One row of the conversion table. The side is part of the input because the same JSON bound
// converts differently as a lower and as an upper end.
struct JsonCase {
  const char* name;
  Side side;
  Bound<JsonNumber> bound;
  ColumnType column;
  CodeBound expected;
};

// A JSON number may have another type than the column, so its bound is moved to the nearest column
// value that keeps the same matches. Where no value can match, the result is a bound that admits
// nothing: excluded(kLast) from below, excluded(0) from above.
TEST(JsonCodeBound, ConvertsBetweenNumericTypes) {
  using B = Bound<JsonNumber>;
  // One maker for each number type, so that a row fixes whether its value arrives as float, signed
  // or unsigned. The same value can take another path: above the signed range, an upper float
  // bound becomes the largest value, while an unsigned one becomes unbounded.
  const auto f = [](double x) { return JsonNumber::of(x); };
  const auto i = [](std::int64_t v) { return JsonNumber::of(v); };
  const auto u = [](std::uint64_t v) { return JsonNumber::of(v); };
  // A fraction cannot occur in an integer column, so it rounds into the range and becomes included
  // whatever its kind was: 2.5 gives 3 from below and 2 from above, -2.5 gives -2 and -3. Whole
  // numbers in range keep their kind. 1e19 lies above the signed maximum of about 9.2e18 but below
  // the unsigned one of about 1.8e19, so the unsigned rows use 2e19 to overflow. An excluded NaN
  // from below turns into an included 0. Float columns need no rounding, so -0.25 passes through
  // unchanged.
  const std::vector<JsonCase> cases = {
      // Signed column.
      {"2.5 from below admits 3 and up", Side::Lower, B::included(f(2.5)), ColumnType::I64,
       CodeBound::included(code(std::int64_t{3}))},
      {"excluded 2.5 from below admits 3", Side::Lower, B::excluded(f(2.5)), ColumnType::I64,
       CodeBound::included(code(std::int64_t{3}))},
      {"-2.5 from below admits -2", Side::Lower, B::included(f(-2.5)), ColumnType::I64,
       CodeBound::included(code(std::int64_t{-2}))},
      {"a whole float keeps its kind", Side::Lower, B::excluded(f(3.0)), ColumnType::I64,
       CodeBound::excluded(code(std::int64_t{3}))},
      {"below the signed range opens the lower end", Side::Lower, B::included(f(-1e19)), ColumnType::I64,
       CodeBound::unbounded()},
      {"above the signed range from below matches nothing", Side::Lower, B::included(f(1e19)), ColumnType::I64,
       CodeBound::excluded(kLast)},
      {"2^63 unsigned from below matches nothing", Side::Lower, B::included(u(std::uint64_t{1} << 63)), ColumnType::I64,
       CodeBound::excluded(kLast)},
      {"unsigned into signed keeps its kind", Side::Lower, B::excluded(u(5)), ColumnType::I64,
       CodeBound::excluded(code(std::int64_t{5}))},
      {"NaN is 0", Side::Lower, B::excluded(f(std::nan(""))), ColumnType::I64,
       CodeBound::included(code(std::int64_t{0}))},
      {"2.5 from above admits 2 and below", Side::Upper, B::included(f(2.5)), ColumnType::I64,
       CodeBound::included(code(std::int64_t{2}))},
      {"-2.5 from above admits -3", Side::Upper, B::excluded(f(-2.5)), ColumnType::I64,
       CodeBound::included(code(std::int64_t{-3}))},
      {"above the signed range from above takes the largest", Side::Upper, B::excluded(f(1e19)), ColumnType::I64,
       CodeBound::included(code(kI64Max))},
      {"below the signed range from above matches nothing", Side::Upper, B::included(f(-1e19)), ColumnType::I64,
       CodeBound::excluded(0)},
      {"2^63 unsigned from above opens the upper end", Side::Upper, B::included(u(std::uint64_t{1} << 63)),
       ColumnType::I64, CodeBound::unbounded()},
      // Unsigned column.
      {"negative signed from below opens the lower end", Side::Lower, B::included(i(-4)), ColumnType::U64,
       CodeBound::unbounded()},
      {"signed into unsigned keeps its kind", Side::Lower, B::excluded(i(7)), ColumnType::U64, CodeBound::excluded(7)},
      {"negative float from below opens the lower end", Side::Lower, B::included(f(-1.0)), ColumnType::U64,
       CodeBound::unbounded()},
      {"above the unsigned range from below matches nothing", Side::Lower, B::included(f(2e19)), ColumnType::U64,
       CodeBound::excluded(kLast)},
      {"2.5 from below admits 3 and up on an unsigned column", Side::Lower, B::included(f(2.5)), ColumnType::U64,
       CodeBound::included(3)},
      {"-1.0 from above matches nothing", Side::Upper, B::included(f(-1.0)), ColumnType::U64, CodeBound::excluded(0)},
      {"negative signed included from above matches nothing", Side::Upper, B::included(i(-4)), ColumnType::U64,
       CodeBound::excluded(0)},
      {"negative signed excluded from above matches nothing", Side::Upper, B::excluded(i(-4)), ColumnType::U64,
       CodeBound::excluded(0)},
      {"signed excluded from above keeps its value", Side::Upper, B::excluded(i(9)), ColumnType::U64,
       CodeBound::excluded(9)},
      {"above the unsigned range from above takes the largest", Side::Upper, B::excluded(f(2e19)), ColumnType::U64,
       CodeBound::included(kLast)},
      {"0.5 from above admits 0", Side::Upper, B::included(f(0.5)), ColumnType::U64, CodeBound::included(0)},
      // Float column.
      {"signed into float", Side::Lower, B::excluded(i(-3)), ColumnType::F64, CodeBound::excluded(code(-3.0))},
      {"unsigned into float", Side::Upper, B::included(u(7)), ColumnType::F64, CodeBound::included(code(7.0))},
      {"float into float", Side::Upper, B::included(f(-0.25)), ColumnType::F64, CodeBound::included(code(-0.25))},
      {"unbounded stays", Side::Upper, B::unbounded(), ColumnType::U64, CodeBound::unbounded()},
  };
  for (const JsonCase& c : cases) {
    const CodeBound got =
        c.side == Side::Lower ? json_lower_code_bound(c.bound, c.column) : json_upper_code_bound(c.bound, c.column);
    // The row's name is printed on a mismatch, since the codes alone would not tell which case
    // failed.
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST(NumericCodeBound, TakesEightBigEndianBytesAndRefusesOtherTerms) {
  const Term i64_term = *Term::from_key_bytes(3, ValueType::I64, encode_i64_key(-5));
  auto bound = numeric_code_bound(Bound<Term>::excluded(i64_term));
  ASSERT_TRUE(bound.has_value());
  // The eight key bytes, read as a big-endian number, must equal the column's own code for -5.
  // That lets the term's bytes serve as the bound directly, with its excluded kind kept.
  EXPECT_EQ(*bound, CodeBound::excluded(code(std::int64_t{-5})));

  // The key is encoded as a u64, like that of an accepted term, so it is the Bool type and not the
  // length that gets it refused.
  const Term bool_term = *Term::from_key_bytes(3, ValueType::Bool, encode_u64_key(1));
  auto refused = numeric_code_bound(Bound<Term>::included(bool_term));
  // Asserted rather than expected, because reading error() from a result that holds a value is
  // undefined.
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(),
            "An invalid argument was passed: 'Expected term with u64, i64, f64 or date, but got "
            "Term(field=3, type=Bool, true)'");

  // One byte short of the 16 in an IPv6 address. The term itself can be built with such a key, so
  // the length is checked only when the bound is made.
  const std::uint8_t short_address[15] = {};
  auto wrong_address =
      ip_address_bound(Bound<Term>::included(*Term::from_key_bytes(1, ValueType::IpAddr, short_address)));
  ASSERT_FALSE(wrong_address.has_value());
  EXPECT_EQ(wrong_address.error().message(), "An invalid argument was passed: 'Expected ip address'");
}

}  // namespace
}  // namespace orvalin

// Fast-field range weights over kit indexes: every column type against a brute-force reading of
// the same values, the scorers chosen for whole and empty ranges, JSON and address columns, and
// the refusals.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "engine/columnar/column_values/u64_based/value_mapping.h"
#include "engine/columnar/reader/column_type.h"
#include "engine/query/all_scorer.h"
#include "engine/query/empty_scorer.h"
#include "engine/query/range_query/column_range_scorer.h"
#include "engine/query/range_query/range_query_fastfield.h"
#include "engine/query/term_query.h"
#include "engine/storage/invariant.h"
#include "tests/engine/query/query_fixture.h"
#include "tests/engine/query/range_query/range_fixture.h"
#include "tools/engine_kit/columnar/fast_fields/fast_field_writer.h"

namespace orvalin {
namespace {

// Compares the docs that range scorers yield over fast-field columns with docs worked out by hand
// or by a plain scan of the same values. The shared index comes from columns(), which keeps an
// in-memory copy of what it stores; a test turns its bounds into terms, builds a weight and walks
// the scorer through scored_docs(). Tests on JSON, addresses and a column of the wrong length
// build their own five-doc index and swap in hand-made columns. Expected lists from the shared
// index keep deleted doc 1, because the scorers yield it and count() leaves it out.
constexpr std::uint32_t kDocs = 1000;

// One segment of kDocs docs with a column of each type; doc 1 is deleted.
struct Columns {
  // flag has no in-memory copy below, since its only use is to have a Bool term refused.
  Field num, temp, ratio, multi, when, name, blob, flag;
  // segment() dereferences this unchecked, so it needs the open in columns() to have succeeded.
  std::optional<Searcher> searcher;
  // What each doc holds, per field, as doubles (text and bytes as their text).
  std::vector<std::vector<double>> nums, temps, ratios, multis, whens;
  // Each doc has exactly one name and one blob, so these need no inner vector; the index is the
  // doc id here too.
  std::vector<std::string> names, blobs;

  const SegmentReader& segment() const { return searcher->segment_reader(0); }
};

// Built on the first call and then shared, so tests must treat it as read-only. The object is
// never deleted, which keeps its destructor out of program exit. Each value is added to the kit
// document and to the matching vector in the same loop pass; a change to one must be made to the
// other, or the scan and the index disagree.
const Columns& columns() {
  static const Columns* built = [] {
    auto* c = new Columns();
    SchemaBuilder builder;
    const auto add = [&](const char* name, FieldType type) { return *build_schema(builder, FieldEntry{name, type}); };
    c->num = add("num", FieldType::u64(testing::fast_number()));
    c->temp = add("temp", FieldType::i64(testing::fast_number()));
    c->ratio = add("ratio", FieldType::f64(testing::fast_number()));
    c->multi = add("multi", FieldType::u64(testing::fast_number()));
    DateOptions date;
    date.fast = true;
    c->when = add("when", FieldType::date(date));
    c->name = add("name", FieldType::str(testing::fast_text()));
    BytesOptions bytes;
    bytes.fast = true;
    c->blob = add("blob", FieldType::bytes(bytes));
    c->flag = add("flag", FieldType::boolean(testing::fast_number()));
    kit::IndexInput input;
    input.schema = builder.build();
    kit::SegmentInput segment;
    const std::array<const char*, 5> names = {"ant", "bee", "cat", "dog", "eel"};
    for (std::uint32_t i = 0; i < kDocs; ++i) {
      kit::Document doc;
      // i % 40 stays within 0 to 39, so 42 is held by docs 3 and 700 alone and is the column's
      // maximum. The equality case, the range above 41 and the whole range 0 to 42 further down
      // all rest on this.
      const std::uint64_t num = (i == 3 || i == 700) ? 42 : i % 40;
      doc.add_u64(c->num, num);
      c->nums.push_back({static_cast<double>(num)});
      // Runs from -500 to 499, so ranges can cross zero and doc ids follow from values: doc =
      // value + 500.
      doc.add_i64(c->temp, static_cast<std::int64_t>(i) - 500);
      c->temps.push_back({static_cast<double>(i) - 500});
      // The entry is pushed before the test for a value, so position i remains doc i even when the
      // doc holds nothing.
      c->ratios.emplace_back();
      // Docs 0, 7, 14 up to 994 get no ratio, which leaves 857 of the 1000 docs with one and makes
      // the column optional.
      if (i % 7 != 0) {
        // Values go from -2.0 to 2.5 in steps of 0.5. Doubles hold these exactly, so comparing for
        // equality at a bound is reliable.
        doc.add_f64(c->ratio, (i % 10) * 0.5 - 2.0);
        c->ratios.back().push_back((i % 10) * 0.5 - 2.0);
      }
      c->multis.emplace_back();
      // Docs fall into three groups: two values ten apart, a single value, or none. Doc 3 holds 3
      // and 13, doc 5 holds 5, and doc 4 holds nothing.
      if (i % 3 == 0) {
        doc.add_u64(c->multi, i % 5).add_u64(c->multi, i % 5 + 10);
        c->multis.back() = {static_cast<double>(i % 5), static_cast<double>(i % 5 + 10)};
      } else if (i % 3 == 2) {
        doc.add_u64(c->multi, i % 13);
        c->multis.back() = {static_cast<double>(i % 13)};
      }
      // Doc i holds i * 1000, so the date case from 5000 up to but excluding 9000 selects docs 5
      // to 8.
      doc.add_date(c->when, DateTime{static_cast<std::int64_t>(i) * 1000});
      c->whens.push_back({static_cast<double>(i) * 1000});
      doc.add_text(c->name, names[i % 5]);
      c->names.push_back(names[i % 5]);
      // Blobs are the single bytes 0 to 3. The copy is built with a length of one, so a zero byte
      // still counts as content and does not end the string.
      const auto byte = static_cast<std::uint8_t>(i % 4);
      doc.add_bytes(c->blob, {byte});
      c->blobs.push_back(std::string(1, static_cast<char>(byte)));
      doc.add_bool(c->flag, i % 2 == 0);
      segment.documents.push_back(std::move(doc));
    }
    // Deleting a doc does not take its values out of the columns, so doc 1 still shows up when a
    // scorer is walked.
    segment.deleted_docs = {1};
    input.segments.push_back(std::move(segment));
    auto searcher = testing::open_kit_searcher(input);
    EXPECT_TRUE(searcher.has_value()) << searcher.error().message();
    if (searcher) c->searcher = std::move(*searcher);
    return c;
  }();
  return *built;
}

// Dates take the default branch and are encoded as signed integers, like I64. The U64 branch needs
// a value that is not negative, because casting a negative double to an unsigned integer is
// undefined.
Term number_term(Field field, ValueType type, double value) {
  switch (type) {
    case ValueType::U64: return *Term::from_key_bytes(field, type, encode_u64_key(static_cast<std::uint64_t>(value)));
    case ValueType::F64: return *Term::from_key_bytes(field, type, encode_f64_key(value));
    default: return *Term::from_key_bytes(field, type, encode_i64_key(static_cast<std::int64_t>(value)));
  }
}

// A default Limit is an open end; its value is then ignored by within() and by the lambda that
// builds the bound.
struct Limit {
  BoundKind kind = BoundKind::Unbounded;
  double value = 0;
};
Limit incl(double v) { return {BoundKind::Included, v}; }
Limit excl(double v) { return {BoundKind::Excluded, v}; }
const Limit kOpen{};

// The reference answer for a range. An open end holds without its limit being compared, so the 0
// or empty text carried there has no effect. With 41 excluded below and an open top, 42 passes and
// 41 does not.
template <class T>
bool within(const T& v, BoundKind lk, const T& lo, BoundKind hk, const T& hi) {
  const bool above = lk == BoundKind::Unbounded || (lk == BoundKind::Included ? v >= lo : v > lo);
  const bool below = hk == BoundKind::Unbounded || (hk == BoundKind::Included ? v <= hi : v < hi);
  return above && below;
}

// Expects the score to equal the boost, so a weight with both ends open fits only at boost 1, as
// that one scores 1 regardless. A failed open is recorded as a test failure and gives an empty
// list.
std::vector<DocId> scored_docs(const FastFieldRangeWeight& weight, const SegmentReader& segment, Score boost) {
  auto scorer = weight.scorer(segment, boost);
  EXPECT_TRUE(scorer.has_value()) << scorer.error().message();
  if (!scorer) return {};
  // The score is read before the walk, which leaves the scorer at TERMINATED with no current doc.
  if ((*scorer)->doc() != TERMINATED) {
    EXPECT_EQ((*scorer)->score(), boost);
  }
  return testing::walk(**scorer);
}

TEST(FastFieldRangeWeight, NumericColumnsMatchABruteForceReading) {
  const Columns& c = columns();
  struct Case {
    const char* name;
    Field field;
    ValueType type;
    const std::vector<std::vector<double>>* values;
    Limit lower, upper;
  };
  // Several bounds are values no doc holds. -1.25 lies between the stored -1.5 and -1.0, so that
  // range begins at -1.0. In the case from 0 to 12, doc 6 matches with both of its values, 1 and
  // 11, and must still come out once, while doc 3 matches through 3 although its 13 is outside.
  const std::vector<Case> cases = {
      {"equality on u64", c.num, ValueType::U64, &c.nums, incl(42), incl(42)},
      {"u64 open both sides", c.num, ValueType::U64, &c.nums, excl(10), excl(20)},
      {"u64 up to", c.num, ValueType::U64, &c.nums, kOpen, incl(5)},
      {"u64 above the rest", c.num, ValueType::U64, &c.nums, excl(41), kOpen},
      {"u64 above every value", c.num, ValueType::U64, &c.nums, incl(100), kOpen},
      {"i64 around zero", c.temp, ValueType::I64, &c.temps, incl(-3), excl(4)},
      {"i64 below", c.temp, ValueType::I64, &c.temps, kOpen, excl(-490)},
      {"i64 above", c.temp, ValueType::I64, &c.temps, excl(498), kOpen},
      {"f64 with gaps", c.ratio, ValueType::F64, &c.ratios, incl(-1.25), incl(0.5)},
      {"f64 positive", c.ratio, ValueType::F64, &c.ratios, excl(0.0), kOpen},
      {"several values per doc", c.multi, ValueType::U64, &c.multis, incl(11), incl(12)},
      {"several values, one matching", c.multi, ValueType::U64, &c.multis, incl(4), incl(4)},
      {"several values, all matching", c.multi, ValueType::U64, &c.multis, incl(0), incl(12)},
      {"dates", c.when, ValueType::Date, &c.whens, incl(5000), excl(9000)},
  };
  // Counts the cases that expect at least one doc. Without it, a change to the data could empty a
  // case and the comparison of two empty lists would still pass.
  std::size_t matching_cases = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const auto bound = [&](Limit limit) {
      return limit.kind == BoundKind::Unbounded ? testing::open_end()
                                                : Bound<Term>{limit.kind, number_term(k.field, k.type, limit.value)};
    };
    std::vector<DocId> expected;
    for (DocId doc = 0; doc < kDocs; ++doc) {
      const auto& held = (*k.values)[doc];
      // One matching value is enough and adds the doc once; a doc without values never matches.
      if (std::ranges::any_of(
              held, [&](double v) { return within(v, k.lower.kind, k.lower.value, k.upper.kind, k.upper.value); })) {
        expected.push_back(doc);
      }
    }
    const FastFieldRangeWeight weight(bound(k.lower), bound(k.upper));
    EXPECT_EQ(scored_docs(weight, c.segment(), 1.5f), expected);
    matching_cases += expected.empty() ? 0 : 1;
  }
  EXPECT_EQ(matching_cases, cases.size() - 1);  // only the range above every value is empty
  // Repeats the first case against a list written by hand, so the check does not depend on the
  // in-memory copy or on within().
  const FastFieldRangeWeight equality(Bound<Term>::included(number_term(c.num, ValueType::U64, 42)),
                                      Bound<Term>::included(number_term(c.num, ValueType::U64, 42)));
  EXPECT_EQ(scored_docs(equality, c.segment(), 1.0f), (std::vector<DocId>{3, 700}));
}

TEST(FastFieldRangeWeight, TextAndBytesRangesGoThroughTheColumnDictionary) {
  const Columns& c = columns();
  struct Case {
    const char* name;
    Field field;
    const std::vector<std::string>* values;
    BoundKind lower_kind;
    std::string lower;
    BoundKind upper_kind;
    std::string upper;
  };
  using enum BoundKind;
  // The keys are ant, bee, cat, dog and eel. "cow" is absent and sorts between cat and dog, so bee
  // to cow selects bee and cat. "bz" sorts between bee and cat, so excluding it still begins at
  // cat. The bytes case selects the values 1 and 2.
  const std::vector<Case> cases = {
      {"absent upper key included", c.name, &c.names, Included, "bee", Included, "cow"},
      {"lower key beyond every key", c.name, &c.names, Included, "zebra", Unbounded, ""},
      {"present keys excluded", c.name, &c.names, Excluded, "ant", Excluded, "dog"},
      {"absent lower key excluded", c.name, &c.names, Excluded, "bz", Unbounded, ""},
      {"up to a present key", c.name, &c.names, Unbounded, "", Included, "dog"},
      {"bytes", c.blob, &c.blobs, Included, std::string(1, '\1'), Excluded, std::string(1, '\3')},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const ValueType type = k.field == c.blob ? ValueType::Bytes : ValueType::Str;
    const auto bound = [&](BoundKind kind, const std::string& text) {
      if (kind == Unbounded) return testing::open_end();
      const std::vector<std::uint8_t> bytes(text.begin(), text.end());
      return Bound<Term>{kind, *Term::from_key_bytes(k.field, type, bytes)};
    };
    std::vector<DocId> expected;
    for (DocId doc = 0; doc < kDocs; ++doc) {
      // std::string compares its characters as unsigned bytes, so the same scan serves both text
      // and blobs.
      if (within((*k.values)[doc], k.lower_kind, k.lower, k.upper_kind, k.upper)) expected.push_back(doc);
    }
    const FastFieldRangeWeight weight(bound(k.lower_kind, k.lower), bound(k.upper_kind, k.upper));
    EXPECT_EQ(scored_docs(weight, c.segment(), 1.0f), expected);
    // Only the range starting at "zebra", past the last key eel, may be empty; any other empty
    // list means the case tests nothing.
    EXPECT_EQ(expected.empty(), k.lower == "zebra");
  }
}

TEST(FastFieldRangeWeight, WholeAndEmptyRangesTakeTheirOwnScorers) {
  const Columns& c = columns();
  const auto u64 = [&](BoundKind kind, std::uint64_t v) {
    return Bound<Term>{kind, *Term::from_key_bytes(c.num, ValueType::U64, encode_u64_key(v))};
  };
  // After a failure it hands back an EmptyScorer, so callers can dereference the result and fail
  // on the kind check.
  const auto open = [&](const FastFieldRangeWeight& weight, Score boost) {
    auto scorer = weight.scorer(c.segment(), boost);
    EXPECT_TRUE(scorer.has_value());
    return scorer ? std::move(*scorer) : ScorerBox(std::make_unique<EmptyScorer>());
  };

  // No bounds: every doc of the segment, the deleted one too, scoring 1 whatever the boost.
  const FastFieldRangeWeight unbounded(testing::open_end(), testing::open_end());
  ScorerBox all = open(unbounded, 3.0f);
  ASSERT_NE(kind_cast<AllScorer>(*all), nullptr);
  EXPECT_EQ(all->score(), 1.0f);
  EXPECT_EQ(testing::walk(*all).size(), kDocs);
  // The walk above yields all 1000 docs, while count() gives 999 because it leaves out deleted doc
  // 1.
  EXPECT_EQ(unbounded.count(c.segment()), kDocs - 1);

  // Every value of a full column.
  const FastFieldRangeWeight whole(u64(BoundKind::Included, 0), u64(BoundKind::Included, 42));
  // 0 and 42 are the smallest and largest values of num and each doc has one, so the range selects
  // all docs without a scan. Boost 1 can use the AllScorer, which scores 1; any other boost needs
  // the AllDocsScorer, which returns the boost.
  ScorerBox plain = open(whole, 1.0f);
  ASSERT_NE(kind_cast<AllScorer>(*plain), nullptr);
  EXPECT_EQ(plain->size_hint(), kDocs);
  ScorerBox boosted = open(whole, 2.0f);
  ASSERT_NE(kind_cast<AllDocsScorer>(*boosted), nullptr);
  EXPECT_EQ(boosted->score(), 2.0f);
  EXPECT_EQ(testing::walk(*boosted).size(), kDocs);
  // NaN is unequal to everything, 1 included, so it has to go the way of a boost other than 1.
  EXPECT_NE(kind_cast<AllDocsScorer>(*open(whole, std::nanf(""))), nullptr);

  // Every value of a column that some docs lack is still a column scan.
  const FastFieldRangeWeight all_ratios(testing::open_end(),
                                        Bound<Term>::included(number_term(c.ratio, ValueType::F64, 100.0)));
  // The largest ratio is 2.5, so a top of 100 covers every value. Docs such as 0 and 7 have none,
  // though, and an all-docs scorer would wrongly yield them.
  ScorerBox ratios = open(all_ratios, 1.0f);
  ASSERT_NE(kind_cast<CodeRangeScorer>(*ratios), nullptr);
  // Both estimates follow the segment's 1000 docs and not the 857 that hold a ratio: a tenth as
  // the size hint and eight tenths as the cost.
  EXPECT_EQ(ratios->size_hint(), kDocs / 10);
  EXPECT_EQ(ratios->cost(), 800u);

  // Nothing is above the largest u64 or below 0. Stepping an excluded bound by one would wrap
  // here: the maximum plus one is 0, which would select every doc. Doc 30 does hold 30, so the
  // last pair is empty because of its bounds and not for lack of data.
  for (const auto& [lower, upper] : {std::pair{u64(BoundKind::Excluded, ~std::uint64_t{0}), testing::open_end()},
                                     std::pair{testing::open_end(), u64(BoundKind::Excluded, 0)},
                                     std::pair{u64(BoundKind::Included, 30), u64(BoundKind::Excluded, 30)}}) {
    EXPECT_NE(kind_cast<EmptyScorer>(*open(FastFieldRangeWeight(lower, upper), 1.0f)), nullptr);
  }
}

TEST(FastFieldRangeWeight, CountsExplainsAndRefuses) {
  const Columns& c = columns();
  // Docs 0, 1 and 2 hold -500, -499 and -498, the values below -497.
  const FastFieldRangeWeight low(testing::open_end(), Bound<Term>::excluded(number_term(c.temp, ValueType::I64, -497)));
  EXPECT_EQ(low.count(c.segment()), 2u);  // docs 0 and 2; doc 1 is deleted
  auto explained = low.explain(c.segment(), 2);
  ASSERT_TRUE(explained.has_value()) << explained.error().message();
  EXPECT_EQ(*explained, Explanation("Const", 1.0f));
  // Doc 3 holds -497, the excluded bound itself, so it is the nearest doc that must not match.
  auto missed = low.explain(c.segment(), 3);
  ASSERT_FALSE(missed.has_value());
  EXPECT_EQ(missed.error().message(), "An invalid argument was passed: 'Document #(3) does not match'");

  const Term yes = *Term::from_key_bytes(c.flag, ValueType::Bool, encode_u64_key(1));
  // Building the weight reports nothing; the type is refused when a scorer is asked for, although
  // flag does have a column.
  auto refused = FastFieldRangeWeight(Bound<Term>::included(yes), testing::open_end()).scorer(c.segment(), 1.0f);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(),
            "An invalid argument was passed: 'Expected term with u64, i64, f64 or date, "
            "but got Term(field=" +
                std::to_string(c.flag) + ", type=Bool, true)'");
}

// The num field is fast but not indexed, so there are no postings to read. Without scoring the
// query can answer from the column; with scoring, weight() itself returns the error and no scorer
// is ever opened.
TEST(FastFieldRangeWeight, ATermQueryOnAFastFieldThatIsNotIndexedReadsTheColumnWithoutScoring) {
  const Columns& c = columns();
  const TermQuery query(number_term(c.num, ValueType::U64, 42), RecordOption::Basic);
  auto unscored = query.weight(ScoringContext::disabled(c.searcher->schema(), *c.searcher));
  ASSERT_TRUE(unscored.has_value()) << unscored.error().message();
  auto scorer = (*unscored)->scorer(c.segment(), 1.0f);
  ASSERT_TRUE(scorer.has_value()) << scorer.error().message();
  EXPECT_EQ(testing::walk(**scorer), (std::vector<DocId>{3, 700}));
  EXPECT_EQ(query.count(*c.searcher), 2u);

  auto scored = query.weight(ScoringContext::enabled(*c.searcher));
  ASSERT_FALSE(scored.has_value());
  EXPECT_EQ(scored.error().message(), "Schema error: 'Field \"num\" is not indexed.'");
}

// number_term() never sees the schema, so it can build an I64 term for a U64 field. The mismatch
// surfaces in scorer(), as a thrown InvariantViolation and not as an error result.
TEST(FastFieldRangeWeight, ATermOfAnotherTypeThanItsFieldIsABrokenInvariant) {
  const Columns& c = columns();
  const FastFieldRangeWeight mismatched(Bound<Term>::included(number_term(c.num, ValueType::I64, 1)),
                                        testing::open_end());
  try {
    (void)mismatched.scorer(c.segment(), 1.0f);
    ADD_FAILURE() << "no invariant failure";
  } catch (const InvariantViolation& failure) {
    // Only the start and end of the message are checked, which leaves the printed numeric options
    // in between free to change.
    const std::string text = failure.what();
    EXPECT_TRUE(text.starts_with("Field is of type U64(NumericOptions {")) << text;
    EXPECT_TRUE(text.ends_with("}), but got term of type I64")) << text;
  }
}

// Lays out the key as path, a zero byte, the type code and then the value bytes. The field is not
// part of it and is handed to from_key_bytes separately.
std::vector<std::uint8_t> json_key(std::string_view path, ValueType type, std::span<const std::uint8_t> value) {
  std::vector<std::uint8_t> key(path.begin(), path.end());
  key.push_back(0);
  key.push_back(static_cast<std::uint8_t>(type));
  key.insert(key.end(), value.begin(), value.end());
  return key;
}

TEST(FastFieldRangeWeight, JsonColumnsCompareNumbersAcrossTypes) {
  SchemaBuilder builder;
  JsonObjectOptions options;
  options.fast.value = FastFieldIsEnabled{true};
  const Field attrs = *build_schema(builder, FieldEntry{"attrs", FieldType::json_object(options)});
  kit::IndexInput input;
  input.schema = builder.build();
  // The docs are empty and only fix the segment's size at five; the values come from the columns
  // built below.
  input.segments.emplace_back().documents.resize(5);
  const auto i64 = [](std::int64_t v) { return std::vector<std::uint64_t>{columnar::value_to_u64(v)}; };
  // Doc 4 has no number and doc 3 has no text, so even a range with an open end must leave them
  // out.
  const kit::DocValues<std::uint64_t> numbers = {i64(-3), i64(2), i64(3), i64(5), {}};
  const kit::DocValues<std::string> texts = {{"a"}, {"c"}, {"b"}, {}, {"d"}};
  // A column name is the field, a 0x01 byte and the path. The hex escape stops at n and s because
  // they are not hex digits; a path starting with a digit or with a to f would be swallowed by it
  // and need a split literal.
  std::vector<kit::ColumnInput> stored = {
      {"attrs\x01n", column_type_code(ColumnType::I64), kit::write_code_column(numbers, 2)},
      {"attrs\x01s", column_type_code(ColumnType::Str), *kit::write_text_column(texts, 2)},
  };
  auto searcher = testing::open_with_columns(input, stored);
  ASSERT_TRUE(searcher.has_value()) << searcher.error().message();
  const SegmentReader& segment = searcher->segment_reader(0);

  // The key keeps the type of n and not the column's I64, so double and unsigned bounds reach the
  // weight and must be compared with signed values.
  const auto number = [&](BoundKind kind, std::string_view path, JsonNumber n) {
    std::vector<std::uint8_t> key;
    if (n.type == JsonNumber::Type::F64) key = json_key(path, ValueType::F64, encode_f64_key(n.f64));
    if (n.type == JsonNumber::Type::I64) key = json_key(path, ValueType::I64, encode_i64_key(n.i64));
    if (n.type == JsonNumber::Type::U64) key = json_key(path, ValueType::U64, encode_u64_key(n.u64));
    return Bound<Term>{kind, *Term::from_key_bytes(attrs, ValueType::Json, key)};
  };
  const auto text = [&](BoundKind kind, std::string_view value) {
    const std::vector<std::uint8_t> bytes(value.begin(), value.end());
    return Bound<Term>{kind, *Term::from_key_bytes(attrs, ValueType::Json, json_key("s", ValueType::Str, bytes))};
  };
  using enum BoundKind;
  const auto open = testing::open_end();
  struct Case {
    const char* name;
    Bound<Term> lower, upper;
    std::vector<DocId> docs;
  };
  // The numbers are -3, 2, 3 and 5 for docs 0 to 3. A lower bound of -2.5 must move up to -2,
  // since moving to -3 would add doc 0. 2^63 is one more than the largest signed value; read as
  // signed it would be the smallest, and all four docs would match.
  const std::vector<Case> cases = {
      {"2.5 from below matches from 3", number(Included, "n", JsonNumber::of(2.5)), open, {2, 3}},
      {"2.5 from above matches up to 2", open, number(Included, "n", JsonNumber::of(2.5)), {0, 1}},
      {"-2.5 from below matches from -2", number(Included, "n", JsonNumber::of(-2.5)), open, {1, 2, 3}},
      {"2^63 unsigned from below matches nothing",
       number(Included, "n", JsonNumber::of(std::uint64_t{1} << 63)),
       open,
       {}},
      {"signed into signed",
       number(Excluded, "n", JsonNumber::of(std::int64_t{-3})),
       number(Excluded, "n", JsonNumber::of(std::int64_t{5})),
       {1, 2}},
      {"text", text(Included, "b"), open, {1, 2, 4}},
      {"a path without a column", number(Included, "zz", JsonNumber::of(1.0)), open, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(scored_docs(FastFieldRangeWeight(k.lower, k.upper), segment, 1.0f), k.docs);
  }

  // The value 1 as eight big-endian bytes. Path n has a column, so the refusal comes from the Bool
  // type and not from a missing path.
  const std::uint8_t yes[8] = {0, 0, 0, 0, 0, 0, 0, 1};
  const Term flag = *Term::from_key_bytes(attrs, ValueType::Json, json_key("n", ValueType::Bool, yes));
  auto refused = FastFieldRangeWeight(Bound<Term>::included(flag), open).scorer(segment, 1.0f);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(),
            "An invalid argument was passed: 'unsupported value bytes type in json term value_bytes Json'");
}

// The column has ten rows while the segment and the rewritten file's row count say five. Opening
// the searcher still succeeds, and the mismatch is reported as an error when the scorer is
// created.
TEST(FastFieldRangeWeight, AColumnLongerThanItsSegmentIsDataCorruption) {
  SchemaBuilder builder;
  const Field num = *build_schema(builder, FieldEntry{"num", FieldType::u64(testing::fast_number())});
  kit::IndexInput input;
  input.schema = builder.build();
  input.segments.emplace_back().documents.resize(5);
  const kit::DocValues<std::uint64_t> ten_docs(10, std::vector<std::uint64_t>{7});
  auto searcher = testing::open_with_columns(
      input, {{"num", column_type_code(ColumnType::U64), kit::write_code_column(ten_docs, 2)}});
  ASSERT_TRUE(searcher.has_value()) << searcher.error().message();
  const FastFieldRangeWeight weight(Bound<Term>::included(number_term(num, ValueType::U64, 7)), testing::open_end());
  auto scorer = weight.scorer(searcher->segment_reader(0), 1.0f);
  ASSERT_FALSE(scorer.has_value());
  EXPECT_EQ(scorer.error().kind(), EngineError::Kind::DataCorruption);
}

TEST(FastFieldRangeWeight, AddressColumnsCompareAs128BitNumbers) {
  SchemaBuilder builder;
  IpAddrOptions options;
  options.fast = true;
  const Field addr = *build_schema(builder, FieldEntry{"addr", FieldType::ip_addr(options)});
  kit::IndexInput input;
  input.schema = builder.build();
  input.segments.emplace_back().documents.resize(5);
  // The largest 128-bit value, stored in doc 4 so that the top of the number space is covered by
  // real data.
  const kit::u128 kAll = ~kit::u128{0};
  const kit::DocValues<kit::u128> values = {{10}, {20}, {}, {30}, {kAll}};
  auto searcher = testing::open_with_columns(
      input, {{"addr", column_type_code(ColumnType::IpAddr), kit::write_ip_column(values, 2)}});
  ASSERT_TRUE(searcher.has_value()) << searcher.error().message();
  const SegmentReader& segment = searcher->segment_reader(0);

  // Writes the value big-endian by filling from the last byte while shifting right: 30 becomes
  // fifteen zero bytes followed by 30. Byte order then agrees with numeric order.
  const auto at = [&](BoundKind kind, kit::u128 value) {
    std::vector<std::uint8_t> bytes(16);
    for (int i = 15; i >= 0; --i, value >>= 8) bytes[i] = static_cast<std::uint8_t>(value);
    return Bound<Term>{kind, *Term::from_key_bytes(addr, ValueType::IpAddr, bytes)};
  };
  using enum BoundKind;
  const auto open = testing::open_end();
  EXPECT_EQ(scored_docs(FastFieldRangeWeight(at(Included, 15), at(Excluded, 30)), segment, 1.0f),
            (std::vector<DocId>{1}));
  // Doc 4 has to be included, which holds only if all 128 bits are compared as unsigned. Doc 2 has
  // no address and stays out.
  EXPECT_EQ(scored_docs(FastFieldRangeWeight(at(Excluded, 10), open), segment, 1.0f), (std::vector<DocId>{1, 3, 4}));
  EXPECT_EQ(scored_docs(FastFieldRangeWeight(open, at(Included, 20)), segment, 2.0f), (std::vector<DocId>{0, 1}));
  // As with u64, no value lies above the maximum or below 0, and stepping the excluded maximum by
  // one would wrap to 0. The result is empty even though doc 4 stores that maximum.
  for (const auto& [lower, upper] : {std::pair{at(Excluded, kAll), open}, std::pair{open, at(Excluded, 0)}}) {
    auto scorer = FastFieldRangeWeight(lower, upper).scorer(segment, 1.0f);
    ASSERT_TRUE(scorer.has_value());
    EXPECT_NE(kind_cast<EmptyScorer>(**scorer), nullptr);
  }
}

}  // namespace
}  // namespace orvalin

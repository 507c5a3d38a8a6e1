// Ranges over a field's term dictionary, and the choice between the dictionary and the column.
#include "engine/query/range_query/term_range_weight.h"

#include <gtest/gtest.h>

#include "engine/query/range_query/range_query_fastfield.h"
#include "engine/query/range_query/range_weight.h"
#include "tests/engine/index/index_fixture.h"
#include "tests/engine/query/query_fixture.h"
#include "tests/engine/query/range_query/range_fixture.h"

namespace orvalin {
namespace {

using Key = Bound<std::vector<std::uint8_t>>;

// Copies the view's whole length, so a key with a zero byte inside, such as the JSON key in the
// last test, keeps every byte.
std::vector<std::uint8_t> key(std::string_view text) { return {text.begin(), text.end()}; }

// Docs 0 to 5 of one segment; doc 4 holds two terms, doc 4 is deleted when asked.
struct Fruit {
  Field tag = 0;
  // Stays empty when the index fails to open; the tests dereference it without asking, so such a
  // failure shows first in fruit_index.
  std::optional<Searcher> searcher;
};

// Doc ids follow the order of adding: apple 0, banana 1, cherry 2, date 3, apple with cherry 4,
// fig 5. The expected lists below depend on that order.
Fruit fruit_index(std::vector<std::uint32_t> deleted = {}) {
  SchemaBuilder builder;
  Fruit out;
  out.tag = *build_schema(builder, FieldEntry{"tag", FieldType::str(testing::indexed_raw_text())});
  kit::IndexInput input;
  input.schema = builder.build();
  kit::SegmentInput segment;
  for (const char* text : {"apple", "banana", "cherry", "date"}) {
    segment.documents.push_back(kit::Document().add_text(out.tag, text));
  }
  // A range over both apple and cherry meets this doc in two posting lists, which is what tests
  // that a doc is reported once.
  segment.documents.push_back(kit::Document().add_text(out.tag, "apple").add_text(out.tag, "cherry"));
  segment.documents.push_back(kit::Document().add_text(out.tag, "fig"));
  segment.deleted_docs = std::move(deleted);
  input.segments.push_back(std::move(segment));
  auto searcher = testing::open_kit_searcher(input);
  // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
  // returns void.
  EXPECT_TRUE(searcher.has_value()) << searcher.error().message();
  if (searcher) out.searcher = std::move(*searcher);
  return out;
}

TEST(TermRangeWeight, BoundsSelectKeysInByteOrderAndEachDocOnce) {
  struct Case {
    const char* name;
    Key lower, upper;
    // Caps how many terms of the range are taken, counted from its lower end; an empty value sets
    // no cap.
    std::optional<std::uint64_t> term_limit;
    std::vector<DocId> docs;
  };
  // Bounds compare bytes and need not be keys themselves: "banana" sorts after "b" and "cherry"
  // after "c", so the range from "b" to "c" holds banana alone. With apple included and cherry
  // excluded, doc 4 still matches through apple. A limit of one from "a" takes only apple, hence
  // docs 0 and 4.
  const std::vector<Case> cases = {
      {"both included", Key::included(key("banana")), Key::included(key("cherry")), {}, {1, 2, 4}},
      {"excluded lower key skips it", Key::excluded(key("banana")), Key::included(key("cherry")), {}, {2, 4}},
      {"excluded upper key", Key::included(key("apple")), Key::excluded(key("cherry")), {}, {0, 1, 4}},
      {"bounds between keys", Key::included(key("b")), Key::included(key("c")), {}, {1}},
      {"unbounded", Key::unbounded(), Key::unbounded(), {}, {0, 1, 2, 3, 4, 5}},
      {"above every key", Key::included(key("zzz")), Key::unbounded(), {}, {}},
      {"a term limit of one", Key::included(key("a")), Key::unbounded(), 1, {0, 4}},
  };
  const Fruit fruit = fruit_index();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TermRangeWeight weight(fruit.tag, c.lower, c.upper, c.term_limit);
    auto scorer = weight.scorer(fruit.searcher->segment_reader(0), 2.5f);
    ASSERT_TRUE(scorer.has_value()) << scorer.error().message();
    // The hint counts distinct docs, not postings: the unbounded range covers seven postings but
    // six docs, since doc 4 appears under two terms.
    EXPECT_EQ((*scorer)->size_hint(), c.docs.size());
    EXPECT_EQ((*scorer)->cost(), c.docs.size());
    // With no matching doc the scorer stands on nothing, so its score is not asked for. Otherwise
    // the score is constant and equals the boost given to scorer().
    if (!c.docs.empty()) {
      EXPECT_EQ((*scorer)->score(), 2.5f);
    }
    EXPECT_EQ(testing::walk(**scorer), c.docs);
  }
}

TEST(TermRangeWeight, CountsAliveDocsAndExplainsMatches) {
  const Fruit fruit = fruit_index({4});
  const SegmentReader& segment = fruit.searcher->segment_reader(0);
  const TermRangeWeight weight(fruit.tag, Key::included(key("banana")), Key::included(key("cherry")));
  // The range matches docs 1, 2 and 4; doc 4 is deleted, which leaves two.
  EXPECT_EQ(weight.count(segment), 2u);

  auto matched = weight.explain(segment, 2);
  ASSERT_TRUE(matched.has_value()) << matched.error().message();
  EXPECT_EQ(*matched, Explanation("RangeQuery", 1.0f));
  // Doc 3 holds only "date", past the upper bound. A doc that does not match is an error, not an
  // explanation with value zero.
  auto missed = weight.explain(segment, 3);
  ASSERT_FALSE(missed.has_value());
  EXPECT_EQ(missed.error().message(), "An invalid argument was passed: 'Document #(3) does not match'");
}

TEST(TermRangeWeight, APostingBeyondMaxDocIsDataCorruption) {
  testing::SegmentSpec segment = testing::sample_segment(testing::segment_id(1), 10);
  // Doc 2 is a valid posting, while doc 70 lies beyond the segment's docs, so the list is damaged
  // only after a good start.
  segment.fields[testing::kBody].terms["zeta"] = kit::TermPostings{{2, 70}, {}, {}};
  auto reader = testing::open_first_segment(testing::write_index({segment}));
  ASSERT_TRUE(reader.has_value()) << reader.error().message();
  const TermRangeWeight weight(testing::kBody, Key::included(key("z")), Key::unbounded());
  // The damage must surface here, when the scorer is opened, and not later during a walk.
  auto scorer = weight.scorer(*reader, 1.0f);
  ASSERT_FALSE(scorer.has_value());
  EXPECT_EQ(scorer.error().kind(), EngineError::Kind::DataCorruption);
}

TEST(RangeWeight, PicksTheColumnForFastFieldsAndTheDictionaryOtherwise) {
  SchemaBuilder builder;
  const Field fast = *build_schema(builder, FieldEntry{"fast", FieldType::str(testing::fast_text())});
  const Field plain = *build_schema(builder, FieldEntry{"plain", FieldType::str(testing::indexed_raw_text())});
  const Field json = *build_schema(builder, FieldEntry{"json", FieldType::json_object(JsonObjectOptions{})});
  const Field facet = *build_schema(builder, FieldEntry{"facet", FieldType::facet(FacetOptions{})});
  // The context is built from the schema alone, so the choice of weight has to come from the
  // field's type and options, without a segment.
  const ScoringContext context = ScoringContext::disabled(builder.build());
  const auto term = [](Field field, ValueType type, std::string_view bytes) {
    return *Term::from_key_bytes(field, type, key(bytes));
  };
  // The explicit length is needed: without it the string would end at the zero byte and hold only
  // "a".
  const std::string json_key("a\0sx", 4);

  auto by_column = range_weight(context, Bound<Term>::included(make_text_term(fast, "a")), testing::open_end());
  ASSERT_TRUE(by_column.has_value());
  EXPECT_NE(dynamic_cast<FastFieldRangeWeight*>(by_column->get()), nullptr);

  // Here the term sits in the upper bound and the lower one is open, so the field must be found
  // from whichever bound carries a term.
  for (const Term& t : {make_text_term(plain, "a"), term(facet, ValueType::Facet, "/a")}) {
    auto by_terms = range_weight(context, testing::open_end(), Bound<Term>::excluded(t));
    ASSERT_TRUE(by_terms.has_value());
    EXPECT_NE(dynamic_cast<TermRangeWeight*>(by_terms->get()), nullptr) << "field " << t.field();
  }

  // The JSON field has no fast column, and the dictionary path does not stand in for it: the
  // request fails with a message.
  auto refused = range_weight(context, Bound<Term>::included(term(json, ValueType::Json, json_key)),
                              testing::open_end());
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(),
            "An invalid argument was passed: 'RangeQuery on JSON is only supported for fast fields currently'");
}

}  // namespace
}  // namespace orvalin

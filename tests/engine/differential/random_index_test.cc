// Random indexes written by the index kit read back through the engine's readers with the
// counts that the brute-force scorer takes from its token lists: the scorer and the engine see
// the same corpus.
#include "tests/engine/differential/random_index.h"

#include <gtest/gtest.h>

#include "engine/index/index_reader.h"
#include "engine/termdict/fst_lookup.h"
#include "tools/engine_kit/index/fieldnorm_code.h"
#include "tools/engine_kit/storage/ram_directory.h"

namespace orvalin::testing {
namespace {

// Searches the field's FST for the term's raw bytes and passes the output on to get_term_info for
// the count. A failed lookup and a term that is not there both give 0, so a zero alone does not
// tell the two apart.
std::uint32_t engine_doc_freq(const InvertedIndexReader& reader, const std::string& term) {
  const auto lookup = lookup_fst_key(reader.terms().fst(),
                                     tolvaran::Bytes(reinterpret_cast<const std::uint8_t*>(term.data()), term.size()));
  if (!lookup || !lookup->found) return 0;
  return get_term_info(reader.terms(), lookup->output)->doc_freq;
}

// Counts documents, not occurrences: with the token lists {a, b, a}, {b} and {a}, the term a gives
// 2.
std::uint32_t reference_doc_freq(const RefSegment& segment, std::uint32_t field, const std::string& term) {
  std::uint32_t n = 0;
  for (const RefDocument& doc : segment.docs) {
    const auto& tokens = doc.tokens[field];
    n += std::find(tokens.begin(), tokens.end(), term) != tokens.end() ? 1 : 0;
  }
  return n;
}

// Each side generates its input anew from seed 7, so a draw or a writer that depends on anything
// but the seed shows up as a byte difference. Files are compared by position, so their order has
// to repeat too.
TEST(RandomIndex, TheSameSeedGivesTheSameIndex) {
  const auto first = kit::build_index_files(random_index(7).input);
  const auto again = kit::build_index_files(random_index(7).input);
  ASSERT_TRUE(first.has_value()) << first.error();
  ASSERT_TRUE(again.has_value()) << again.error();
  ASSERT_EQ(first->files.size(), again->files.size());
  for (std::size_t i = 0; i < first->files.size(); ++i) EXPECT_EQ(first->files[i].bytes, again->files[i].bytes);
}

TEST(RandomIndex, EngineReadsTheCountsOfTheTokenLists) {
  for (const std::uint64_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    const RandomIndex index = random_index(seed);
    const auto files = kit::build_index_files(index.input);
    ASSERT_TRUE(files.has_value()) << files.error();
    kit::RamDirectory ram;
    ASSERT_TRUE(kit::write_index_files(ram, *files).has_value());
    const auto opened = open_index(ram.box_clone());
    ASSERT_TRUE(opened.has_value()) << opened.error().message();
    const auto reader = open_index_reader(*opened);
    ASSERT_TRUE(reader.has_value()) << reader.error().message();
    const Searcher searcher = reader->searcher();
    // Segments are paired by position below, so the count must match before segment_reader(s) is
    // called.
    ASSERT_EQ(searcher.segment_readers().size(), index.corpus.segments.size());

    for (std::uint32_t s = 0; s < index.corpus.segments.size(); ++s) {
      const RefSegment& expected = index.corpus.segments[s];
      const SegmentReader& segment = searcher.segment_reader(s);
      // Asserted because the loops below index the reference documents with doc ids up to max_doc.
      // Deleted documents count in max_doc.
      ASSERT_EQ(segment.max_doc(), expected.docs.size());
      for (std::uint32_t doc = 0; doc < segment.max_doc(); ++doc) {
        EXPECT_EQ(segment.is_alive(doc), !expected.deleted.contains(doc)) << doc;
      }
      for (std::uint32_t field = 0; field < kRandomFieldCount; ++field) {
        SCOPED_TRACE(field);
        const auto inverted = segment.inverted_index(field);
        ASSERT_TRUE(inverted.has_value()) << inverted.error().message();
        std::uint64_t tokens = 0;
        // Deleted documents are summed as well: deleting does not lower a field's token total.
        for (const RefDocument& doc : expected.docs) tokens += doc.tokens[field].size();
        EXPECT_EQ((*inverted)->total_num_tokens(), tokens);
        // The whole vocabulary is tried in each field, so a word that this segment's field lacks
        // must give 0 on both sides.
        for (const std::string& word : index.vocabulary) {
          EXPECT_EQ(engine_doc_freq(**inverted, word), reference_doc_freq(expected, field, word)) << word;
        }
        EXPECT_EQ(engine_doc_freq(**inverted, kAbsentWord), 0u);

        const auto norms = segment.fieldnorm_data(field);
        // A field declared without norms must return no data at all, and then there are no bytes
        // to compare.
        ASSERT_EQ(norms.has_value(), index.corpus.fields[field].with_norms);
        if (!norms) continue;
        const auto bytes = norms->read_bytes();
        ASSERT_TRUE(bytes.has_value());
        for (std::uint32_t doc = 0; doc < segment.max_doc(); ++doc) {
          // The stored byte is an id, not a length, so the reference length is turned into its id
          // first.
          ASSERT_EQ((*bytes)[doc], kit::fieldnorm_id_of(expected.docs[doc].tokens[field].size())) << doc;
        }
      }
    }
  }
}

TEST(RandomIndex, QueriesUseEveryKindOfNode) {
  const RandomIndex index = random_index(5);
  SeededDraw draw(5);
  // Indexed by the numeric value of the query kind, which therefore has to stay within 0 to 3.
  int kinds[4] = {};
  int minimums = 0;
  // The lambda receives itself as an argument because it cannot name itself inside its own
  // initialiser. Nested queries hang under both inner and clauses, and both are walked.
  const auto visit = [&](const auto& self, const RefQuery& query) -> void {
    ++kinds[static_cast<int>(query.kind)];
    if (query.minimum_should > 0) ++minimums;
    for (const RefQuery& inner : query.inner) self(self, inner);
    for (const RefClause& clause : query.clauses) self(self, clause.query);
  };
  for (int i = 0; i < 50; ++i) visit(visit, random_query(draw, index, 3));
  // The seed is fixed, so a kind that never turns up in the 50 queries fails on every run, not now
  // and then.
  for (const int count : kinds) EXPECT_GT(count, 0);
  EXPECT_GT(minimums, 0);
}

}  // namespace
}  // namespace orvalin::testing

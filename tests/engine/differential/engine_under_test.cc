/*
 * Builds the engine's half of a differential check. open_random_index turns a seed into index
 * files held in memory and returns an open reader and searcher beside the corpus they came from.
 * engine_query rebuilds a reference query tree as engine queries; the caller compiles the result
 * into a weight, which engine_matches walks for one segment and engine_top_n runs through the
 * collector segment by segment. Both return RefHit lists, so their results compare directly with
 * the reference scorer's.
 */
#include "tests/engine/differential/engine_under_test.h"

#include <gtest/gtest.h>

#include "base/algorithm/stable_order.h"
#include "engine/collector/top_score_collector.h"
#include "engine/query/boolean_query/boolean_query.h"
#include "engine/query/boost_query.h"
#include "engine/query/const_score_query.h"
#include "engine/query/term_query.h"
#include "tools/engine_kit/storage/ram_directory.h"

namespace orvalin::testing {

std::unique_ptr<OpenedIndex> open_random_index(std::uint64_t seed) {
  RandomIndex random = random_index(seed);
  const auto files = kit::build_index_files(random.input);
  if (!files) {
    // Each step records its own failure and returns null, since gtest's ASSERT macros need a void
    // function; the caller must test the pointer.
    ADD_FAILURE() << files.error();
    return nullptr;
  }
  kit::RamDirectory ram;
  if (!kit::write_index_files(ram, *files)) {
    ADD_FAILURE() << "the index files were not written";
    return nullptr;
  }
  auto index = open_index(ram.box_clone());
  if (!index) {
    ADD_FAILURE() << index.error().message();
    return nullptr;
  }
  auto reader = open_index_reader(*index);
  if (!reader) {
    ADD_FAILURE() << reader.error().message();
    return nullptr;
  }
  // Taken before the next line moves the reader away; calling searcher() after that move would use
  // a moved-from reader.
  Searcher searcher = reader->searcher();
  return std::make_unique<OpenedIndex>(OpenedIndex{std::move(random), std::move(*reader), std::move(searcher)});
}

namespace {

Occurrence occurrence_of(RefOccur occur) {
  switch (occur) {
    case RefOccur::Should:
      return Occurrence::Should;
    case RefOccur::Must:
      return Occurrence::Must;
    case RefOccur::MustNot:
      return Occurrence::MustNot;
  }
  return Occurrence::Should;
}

}  // namespace

QueryBox engine_query(const RefQuery& query) {
  switch (query.kind) {
    case RefQuery::Kind::Term:
      return std::make_unique<TermQuery>(make_text_term(query.field, query.text),
                                         query.read_freqs ? RecordOption::WithFreqs : RecordOption::Basic);
    case RefQuery::Kind::Boost:
      return std::make_unique<BoostQuery>(engine_query(query.inner.at(0)), query.factor);
    case RefQuery::Kind::Const:
      return std::make_unique<ConstScoreQuery>(engine_query(query.inner.at(0)), query.factor);
    case RefQuery::Kind::Boolean: {
      std::vector<BooleanClause> clauses;
      for (const RefClause& clause : query.clauses) clauses.push_back({occurrence_of(clause.occur), engine_query(clause.query)});
      return std::make_unique<BooleanQuery>(std::move(clauses), query.minimum_should);
    }
  }
  ADD_FAILURE() << "unknown query kind";
  return nullptr;
}

EngineResult<std::vector<RefHit>> engine_matches(const Weight& weight, const Searcher& searcher,
                                                 std::uint32_t segment) {
  std::vector<RefHit> hits;
  // Hits keep the order of the walk, and deletions are not checked here; a caller that wants live
  // docs only must filter with is_alive.
  auto done = weight.for_each(searcher.segment_reader(segment),
                              [&](DocId doc, Score score) { hits.push_back({segment, doc, score}); });
  if (!done) return engine_failure(done.error());
  return hits;
}

EngineResult<std::vector<RefHit>> engine_top_n(const Weight& weight, const Searcher& searcher, std::uint32_t n) {
  std::vector<RankedHit> ranked;
  for (std::uint32_t s = 0; s < searcher.segment_readers().size(); ++s) {
    // The best n of each segment are enough, because a hit outside them already has n better ones
    // in its own segment. With n = 7 and three segments, at most 21 hits are merged and then cut
    // to 7.
    auto hits = top_n_collect_segment(n, weight, s, searcher.segment_reader(s));
    if (!hits) return engine_failure(hits.error());
    ranked.insert(ranked.end(), hits->begin(), hits->end());
  }
  tolvaran::stable_order(ranked, ranked_hit_precedes);
  if (ranked.size() > n) ranked.resize(n);
  std::vector<RefHit> out;
  for (const RankedHit& hit : ranked) out.push_back({hit.segment_ord, hit.doc_id, hit.score});
  return out;
}

}  // namespace orvalin::testing

// Top-N collection of one segment: the buffer's cuts and thresholds, deleted docs, and the
// collection driven by a weight's pruning loop.
#include "engine/collector/top_score_collector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "tests/engine/query/query_fixture.h"

namespace orvalin {
namespace {

using testing::ListScorer;

// Copies the hits and orders them by doc id, so that a comparison checks which hits were kept and
// not the order a cut leaves them in.
std::vector<ScoredDoc> sorted(std::span<const ScoredDoc> hits) {
  std::vector<ScoredDoc> out(hits.begin(), hits.end());
  std::ranges::sort(out, [](const ScoredDoc& a, const ScoredDoc& b) { return a.doc_id < b.doc_id; });
  return out;
}

// One push and the threshold expected from it. The doc comes first here, while ScoredDoc puts the
// score first: offer {2, 3.0f, 1.0f} is kept as {3.0f, 2}.
struct Offer {
  DocId doc;
  float score;
  float threshold_after;  // what the push hands back
};

struct BufferCase {
  const char* name;
  std::uint32_t top_n;
  // Pushed in this order into one buffer, so each expected threshold depends on the offers before
  // it.
  std::vector<Offer> offers;
  std::vector<ScoredDoc> kept_after_end;  // by doc id
};

TEST(SegmentHitBuffer, WalkThroughs) {
  const float kNan = std::nanf("");
  // In the first case the buffer holds two hits. The third offer finds it full, the cut keeps 3.0
  // and hands back 1.0, and 2.0 is taken because it is above 1.0; the closing cut then drops it.
  // In the last two cases the buffer is full again when the final offer comes. Taking that offer
  // would force another cut and raise the threshold, so an unchanged threshold shows that it was
  // turned away.
  const std::vector<BufferCase> cases = {
      {"the third offer cuts to the best and keeps the cut score as threshold",
       1,
       {{0, 3.0f, kLowestScore}, {1, 1.0f, kLowestScore}, {2, 2.0f, 1.0f}},
       {{3.0f, 0}}},
      {"equal scores at the cut keep the lower doc id",
       1,
       {{5, 1.0f, kLowestScore}, {2, 1.0f, kLowestScore}},
       {{1.0f, 2}}},
      {"fewer matches than wanted are all kept",
       3,
       {{4, 0.5f, kLowestScore}, {9, 7.0f, kLowestScore}},
       {{0.5f, 4}, {7.0f, 9}}},
      {"none wanted: room for two, every cut keeps nothing",
       0,
       {{1, 2.0f, kLowestScore}, {2, 3.0f, kLowestScore}, {3, 1.0f, 3.0f}, {4, 5.0f, 3.0f}},
       {}},
      {"an offer equal to the threshold changes nothing",
       1,
       {{0, 2.0f, kLowestScore}, {1, 4.0f, kLowestScore}, {2, 3.0f, 2.0f}, {3, 2.0f, 2.0f}},
       {{4.0f, 1}}},
      {"NaN is dropped once a threshold is set",
       1,
       {{0, 1.0f, kLowestScore}, {1, 2.0f, kLowestScore}, {2, 3.0f, 1.0f}, {3, kNan, 1.0f}},
       {{3.0f, 2}}},
  };
  for (const BufferCase& c : cases) {
    SCOPED_TRACE(c.name);
    SegmentHitBuffer buffer(c.top_n);
    // Room for twice the hits wanted, with zero counted as one: top 3 gives 6, and both top 1 and
    // top 0 give 2.
    EXPECT_EQ(buffer.capacity(), 2u * std::max<std::uint32_t>(c.top_n, 1));
    for (const Offer& offer : c.offers) {
      EXPECT_EQ(push_top_n_hit(buffer, offer.doc, offer.score), offer.threshold_after) << "doc " << offer.doc;
      EXPECT_LE(buffer.hits().size(), buffer.capacity());
    }
    // Pushes cut only when they need room, so the loop can end with up to twice top_n hits. The
    // last cut is left to the user of the buffer, and is skipped when there is nothing to cut off.
    if (buffer.hits().size() > buffer.top_n()) buffer.cut();
    EXPECT_EQ(sorted(buffer.hits()), c.kept_after_end);
  }
}

TEST(SegmentHitBuffer, NanIsTakenWhileNoThresholdIsSet) {
  // Room for four hits, so this single push cannot cause a cut that would set a threshold.
  SegmentHitBuffer buffer(2);
  EXPECT_EQ(push_top_n_hit(buffer, 0, std::nanf("")), kLowestScore);
  ASSERT_EQ(buffer.hits().size(), 1u);
  // NaN is unequal to itself, so comparing the hit with an expected ScoredDoc would fail even when
  // it is right.
  EXPECT_TRUE(std::isnan(buffer.hits()[0].score));
}

TEST(SegmentHitBuffer, CutKeepsTheBestAndReturnsTheBestCutOff) {
  SegmentHitBuffer buffer(3);
  // Six hits fill the room for twice three exactly, without a cut, so the explicit cut below is
  // the first. It splits scores 0 to 5 into 3, 4, 5 kept and 0, 1, 2 cut off, of which 2 is the
  // best.
  for (DocId doc = 0; doc < 6; ++doc) push_top_n_hit(buffer, doc, static_cast<float>(doc));
  EXPECT_EQ(buffer.cut(), 2.0f);
  EXPECT_EQ(sorted(buffer.hits()), (std::vector<ScoredDoc>{{3.0f, 3}, {4.0f, 4}, {5.0f, 5}}));
}

TEST(SegmentHitBuffer, DeletedDocsAreNeverOfferedAndGetTheLastThreshold) {
  // Docs 0..3; doc 1 deleted: bit 1 of the first byte clear.
  const std::vector<std::uint8_t> body = {4, 0, 0, 0, 0b1101, 0, 0, 0, 0, 0, 0, 0};
  auto alive = AliveBitSet::open(OwnedBytes::from_vector(body));
  ASSERT_TRUE(alive.has_value()) << alive.error().message();
  SegmentHitBuffer buffer(1);
  // The threshold is in place before the first offer, at the value that the pushes hand back until
  // a cut raises it.
  buffer.set_threshold(kLowestScore);
  float last = kLowestScore;
  EXPECT_EQ(push_top_n_hit_alive(*alive, last, buffer, 0, 1.0f), kLowestScore);
  EXPECT_EQ(push_top_n_hit_alive(*alive, last, buffer, 2, 2.0f), kLowestScore);
  // Top 1 has room for two, so the third live doc forces a cut: doc 2 stays with 2.0, doc 0 goes,
  // and its 1.0 becomes the threshold.
  EXPECT_EQ(push_top_n_hit_alive(*alive, last, buffer, 3, 3.0f), 1.0f);
  last = 1.5f;  // the last threshold handed out is what a deleted doc gets back
  // A score of 100 would beat all the others, so its absence from the hits below proves that the
  // doc was not offered.
  EXPECT_EQ(push_top_n_hit_alive(*alive, last, buffer, 1, 100.0f), 1.5f);
  EXPECT_EQ(push_top_n_hit_alive(*alive, last, buffer, 99, 100.0f), 1.5f);  // beyond the bitset
  EXPECT_EQ(sorted(buffer.hits()), (std::vector<ScoredDoc>{{2.0f, 2}, {3.0f, 3}}));
}

// A weight whose scorer walks a fixed list of (doc, score) pairs, or that fails to open one.
class ListWeight final : public Weight {
 public:
  explicit ListWeight(std::vector<std::pair<DocId, Score>> docs) : docs_(std::move(docs)) {}
  // Sets the flag after construction, so the public constructor always makes a weight that opens.
  static ListWeight failing() {
    ListWeight weight({});
    weight.fail_ = true;
    return weight;
  }
  // Ignores the segment and the threshold passed in, and opens a new scorer on each call, so one
  // weight can serve several collections.
  EngineResult<ScorerBox> scorer(const SegmentReader&, Score) const override {
    if (fail_) return engine_failure(EngineError::data_corruption("a broken posting list"));
    return std::make_unique<ListScorer>(docs_);
  }
  // Gives the same answer for every doc; the tests here look at collected hits only.
  EngineResult<Explanation> explain(const SegmentReader&, DocId) const override { return Explanation("list", 0); }

 private:
  std::vector<std::pair<DocId, Score>> docs_;
  // Set by failing() alone; turns each scorer() call into a data corruption error.
  bool fail_ = false;
};

// A segment of `max_doc` docs with the given ones deleted.
Searcher segment_searcher(std::uint32_t max_doc, std::vector<std::uint32_t> deleted) {
  Field body = 0;
  kit::IndexInput input = testing::one_text_field_input("body", body, RecordOption::Basic, false);
  kit::SegmentInput segment;
  // All docs hold the same word, because the matches and scores come from ListWeight and the
  // segment only has to supply docs and deletions.
  for (std::uint32_t doc = 0; doc < max_doc; ++doc) segment.documents.push_back(kit::Document().add_text(body, "x"));
  segment.deleted_docs = std::move(deleted);
  input.segments.push_back(std::move(segment));
  auto searcher = testing::open_kit_searcher(input);
  EXPECT_TRUE(searcher.has_value()) << searcher.error().message();
  return std::move(*searcher);
}

// The doc id alone is enough to order by, since each test collects from a single segment.
std::vector<RankedHit> by_doc(std::vector<RankedHit> hits) {
  std::ranges::sort(hits, [](const RankedHit& a, const RankedHit& b) { return a.doc_id < b.doc_id; });
  return hits;
}

TEST(TopNCollectSegment, KeepsTheBestOfASegmentWithTheSegmentOrdinal) {
  const Searcher searcher = segment_searcher(8, {});
  const ListWeight weight({{0, 1.0f}, {1, 5.0f}, {2, 3.0f}, {3, 5.0f}, {4, 0.5f}, {5, 4.0f}, {7, 2.0f}});
  // The ordinal 3 is only a label for the hits: the searcher has one segment, read at 0, and the
  // expected hits carry score, ordinal 3 and doc id.
  auto hits = top_n_collect_segment(2, weight, 3, searcher.segment_reader(0));
  ASSERT_TRUE(hits.has_value()) << hits.error().message();
  EXPECT_EQ(by_doc(*hits), (std::vector<RankedHit>{{5.0f, 3, 1}, {5.0f, 3, 3}}));

  // A weight without matches is a success with no hits, not an error.
  auto none = top_n_collect_segment(2, ListWeight({}), 0, searcher.segment_reader(0));
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->empty());
}

TEST(TopNCollectSegment, DeletedDocsLowestScoresAndNanStayOutWhenASegmentHasDeletions) {
  const float kNan = std::nanf("");
  const ListWeight weight({{0, kLowestScore}, {1, 9.0f}, {2, kNan}, {3, 1.0f}, {4, 2.0f}});
  const Searcher with_deletions = segment_searcher(5, {1});
  // Three are wanted and there is room for six, so five docs never cause a cut. What is missing
  // from the result was filtered out, not outranked.
  auto hits = top_n_collect_segment(3, weight, 0, with_deletions.segment_reader(0));
  ASSERT_TRUE(hits.has_value()) << hits.error().message();
  EXPECT_EQ(by_doc(*hits), (std::vector<RankedHit>{{1.0f, 0, 3}, {2.0f, 0, 4}}));

  // Without deletions only the weight's loop, which starts at the lowest score, keeps them out.
  const Searcher without = segment_searcher(5, {});
  // As many are wanted as there are docs, so docs 0 and 2 cannot be missing for lack of room.
  auto all = top_n_collect_segment(5, weight, 0, without.segment_reader(0));
  ASSERT_TRUE(all.has_value());
  EXPECT_EQ(by_doc(*all), (std::vector<RankedHit>{{9.0f, 0, 1}, {1.0f, 0, 3}, {2.0f, 0, 4}}));
}

TEST(TopNCollectSegment, AFailingWeightFailsTheCollection) {
  const Searcher searcher = segment_searcher(2, {});
  auto hits = top_n_collect_segment(1, ListWeight::failing(), 0, searcher.segment_reader(0));
  ASSERT_FALSE(hits.has_value());
  // The kind set by the weight has to come through the collection unchanged.
  EXPECT_EQ(hits.error().kind(), EngineError::Kind::DataCorruption);
}

}  // namespace
}  // namespace orvalin

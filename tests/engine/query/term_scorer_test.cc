// The term scorer over postings written by the kit's postings writer: moving, seeking and
// filling across full blocks and the final partial block, block bounds, and postings that name
// docs the segment cannot have.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/query/term_scorer.h"
#include "tools/engine_kit/postings/postings_writer.h"

namespace orvalin {
namespace {

// Equals the bound of the loop in every_third, so its last doc, 1099, is the highest id still
// allowed.
constexpr std::uint32_t kMaxDoc = 1100;

// Parallel lists: entry i of both belongs to the same posting, so they must keep equal length.
struct Postings {
  std::vector<DocId> docs;
  std::vector<std::uint32_t> term_freqs;
};

// Every third doc from 1: two full blocks and a final block of 111 docs.
Postings every_third() {
  Postings postings;
  for (DocId doc = 1; doc < 1100; doc += 3) {
    postings.docs.push_back(doc);
    // Frequencies run from 1 to 7 and vary from doc to doc, so neighbouring docs score
    // differently.
    postings.term_freqs.push_back(doc % 7 + 1);
  }
  return postings;
}

// Fieldnorm id of doc d: at least 8, so that no frequency exceeds its field's length.
std::uint8_t norm_of(DocId doc) { return static_cast<std::uint8_t>(doc % 50 + 8); }

std::vector<std::uint8_t> norms() {
  std::vector<std::uint8_t> ids(kMaxDoc);
  for (std::size_t d = 0; d < ids.size(); ++d) ids[d] = norm_of(static_cast<DocId>(d));
  return ids;
}

// A smaller max_doc changes only the limit the scorer is given. The postings, norms and weight are
// still built for kMaxDoc, which is how stored docs come to lie out of range.
TermScorer open_scorer(const Postings& postings, std::uint32_t max_doc = kMaxDoc) {
  kit::FieldPostingsWriter writer(RecordOption::WithFreqs);
  std::vector<std::uint8_t> block_norms;
  // Each full block's skip entry pairs its largest frequency with its smallest norm.
  for (std::size_t i = 0; i < postings.docs.size(); ++i) {
    // Integer division rounds down to the start of the block: posting 200 gives 128 with end 256,
    // and posting 300 gives 256 with the end cut to 367.
    const std::size_t block = i / 128 * 128;
    const std::size_t end = std::min(block + 128, postings.docs.size());
    std::uint8_t smallest = 255;
    for (std::size_t j = block; j < end; ++j) smallest = std::min(smallest, norm_of(postings.docs[j]));
    // One entry per posting, not per block, so the list stays as long as docs; all postings of a
    // block carry the same smallest norm.
    block_norms.push_back(smallest);
  }
  const auto info = writer.add_term({postings.docs, postings.term_freqs, block_norms});
  EXPECT_TRUE(info.has_value()) << info.error();
  const FileSlice field(OwnedBytes::from_vector(writer.bytes()));
  auto opened = open_block_postings(field, RecordOption::WithFreqs, *info, RecordOption::WithFreqs);
  EXPECT_TRUE(opened.has_value());
  auto weight = Bm25Weight::for_one_term(postings.docs.size(), kMaxDoc, 20.0f);
  return TermScorer(std::move(*opened), FieldNormReader::over(OwnedBytes::from_vector(norms())), *weight, max_doc);
}

// The reference answer for a seek: the first doc at or after the target, or TERMINATED when there
// is none.
DocId lower_bound(const std::vector<DocId>& docs, DocId target) {
  const auto at = std::lower_bound(docs.begin(), docs.end(), target);
  return at == docs.end() ? TERMINATED : *at;
}

TEST(TermScorer, SeeksAndFillsLikeTheListItWalks) {
  const Postings postings = every_third();
  // The targets crowd the block edges: the first block ends at doc 382 and the next starts at 385;
  // the second ends at 766 and the final one starts at 769. Some are docs, others fall in gaps.
  const std::vector<DocId> targets = {0, 1, 2, 5, 382, 383, 384, 385, 767, 768, 769, 1000, 1098, 1099, TERMINATED};
  for (const DocId target : targets) {
    TermScorer scorer = open_scorer(postings);
    EXPECT_EQ(scorer.seek(target), lower_bound(postings.docs, target)) << target;
  }
  TermScorer ascending = open_scorer(postings);
  // One scorer takes all targets in rising order, so each seek starts from the state the last one
  // left, unlike the fresh scorers above.
  for (const DocId target : targets) EXPECT_EQ(ascending.seek(target), lower_bound(postings.docs, target)) << target;

  TermScorer filled = open_scorer(postings);
  // Filling starts at the current doc, so after one step the first doc must be absent from the
  // result.
  filled.advance();
  std::vector<DocId> seen;
  DocBuffer buffer;
  for (std::size_t n; (n = filled.fill_buffer(buffer)) > 0;) seen.insert(seen.end(), buffer.begin(), buffer.begin() + n);
  EXPECT_EQ(seen, std::vector<DocId>(postings.docs.begin() + 1, postings.docs.end()));
  EXPECT_EQ(filled.doc(), TERMINATED);
  EXPECT_EQ(filled.failure(), nullptr);

  TermScorer exact = open_scorer(postings);
  // Doc 386 is in a gap, so the result is a miss that names 388 as the next candidate; asking for
  // 388 is then a hit.
  EXPECT_EQ(exact.seek_exact(386), (SeekExactResult{true, 388}));
  EXPECT_EQ(exact.seek_exact(388), (SeekExactResult{false, 388}));
  EXPECT_EQ(exact.term_freq(), 388u % 7 + 1);
  // Doc 388 is posting 129 counting from zero. The count covers the current doc and those after
  // it: 367 - 129 = 238.
  EXPECT_EQ(exact.count_including_deleted(), postings.docs.size() - 129);
}

TEST(TermScorer, BlockBoundsHoldEveryScoreOfTheirBlock) {
  const Postings postings = every_third();
  TermScorer scorer = open_scorer(postings);
  std::vector<Score> bounds;
  std::vector<Score> best;
  Score bound = scorer.block_max_score();
  DocId last = scorer.block_last_doc();
  bounds.push_back(bound);
  best.push_back(0.0f);
  for (DocId doc = scorer.doc(); doc != TERMINATED; doc = scorer.advance()) {
    // Passing the last doc of the block means advance has moved to the next one; only then are its
    // bound and end read, so each bound is paired with the scores of its own block.
    if (doc > last) {
      bounds.push_back(scorer.block_max_score());
      best.push_back(0.0f);
      last = scorer.block_last_doc();
    }
    best.back() = std::max(best.back(), scorer.score());
    EXPECT_LE(scorer.score(), scorer.max_possible_score());
  }
  ASSERT_EQ(bounds.size(), 3u);
  // Only an upper limit for full blocks: the largest frequency and the smallest norm may come from
  // different docs, so possibly no doc reaches the bound.
  EXPECT_LE(best[0], bounds[0]);
  EXPECT_LE(best[1], bounds[1]);
  EXPECT_EQ(best[2], bounds[2]);  // the final block's bound is its best score

  // A shallow move decodes nothing: the final block's bound is then the term's bound.
  TermScorer shallow = open_scorer(postings);
  // Doc 900 belongs to the final block, yet the current doc stays 1. Only the seek below decodes
  // the block, lands on 901 and tightens the bound.
  shallow.skip_to_block(900);
  EXPECT_EQ(shallow.block_last_doc(), TERMINATED);
  EXPECT_EQ(shallow.block_max_score(), shallow.max_possible_score());
  EXPECT_EQ(shallow.doc(), 1u);
  EXPECT_EQ(shallow.seek(900), 901u);
  EXPECT_EQ(shallow.block_max_score(), bounds[2]);
}

TEST(TermScorer, DocsTheSegmentCannotHaveEndItWithAnError) {
  struct Case {
    const char* name;
    Postings postings;
    std::uint32_t max_doc;
    std::size_t sound;  // docs before the damage
  };
  Postings beyond = every_third();
  Postings repeated = every_third();
  repeated.docs[200] = repeated.docs[199];
  Postings repeated_in_tail = every_third();
  repeated_in_tail.docs[300] = repeated_in_tail.docs[299];
  // The sound counts follow from doc i being 1 + 3i: 697 is posting 232 and the next is 700, so
  // 233 docs lie below 700. In the same way 997 is posting 332, which gives 333 below 1000. A
  // repeat at posting 200 or 300 leaves exactly that many before it.
  const Case cases[] = {
      {"beyond max_doc in a full block", beyond, 700, 233},
      {"beyond max_doc in the final block", beyond, 1000, 333},
      {"a repeated doc", repeated, kMaxDoc, 200},
      {"a repeated doc in the final block", repeated_in_tail, kMaxDoc, 300},
  };
  for (const Case& c : cases) {
    TermScorer walked = open_scorer(c.postings, c.max_doc);
    std::size_t n = 0;
    for (DocId doc = walked.doc(); doc != TERMINATED; doc = walked.advance()) {
      // Scoring each doc handed out checks that its norm can be read before the damage ends the
      // walk.
      walked.score();
      ++n;
    }
    EXPECT_EQ(n, c.sound) << c.name;
    ASSERT_NE(walked.failure(), nullptr) << c.name;
    EXPECT_EQ(walked.failure()->kind(), EngineError::Kind::DataCorruption);
    // The failure is final: a further step must not bring the scorer back to a doc after the
    // damage.
    EXPECT_EQ(walked.advance(), TERMINATED);

    TermScorer filled = open_scorer(c.postings, c.max_doc);
    DocBuffer buffer;
    std::size_t total = 0;
    for (std::size_t got; (got = filled.fill_buffer(buffer)) > 0;) total += got;
    // The damage lies inside a block, so the buffer must be cut there: sound docs before it are
    // kept and none after it are added.
    EXPECT_EQ(total, c.sound) << c.name;
    EXPECT_NE(filled.failure(), nullptr) << c.name;

    TermScorer sought = open_scorer(c.postings, c.max_doc);
    // This target is above every stored doc, so the seek has to end the scorer whether or not it
    // meets the damage on the way.
    EXPECT_EQ(sought.seek(TERMINATED - 1), TERMINATED);
  }
}

}  // namespace
}  // namespace orvalin

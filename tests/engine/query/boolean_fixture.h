#pragma once
// Shared by the boolean query and block-WAND tests: indexes of random words written by the kit,
// term queries over them, and a small top-N collector to drive the pruning loops.
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/index/searcher.h"
#include "engine/query/term_query.h"
#include "tools/engine_kit/index/index_kit.h"

namespace orvalin::testing {

// The lowest finite score: the collectors' first threshold.
inline constexpr Score kLowestScore = std::numeric_limits<Score>::lowest();

// One text field "body" with term frequencies and norms. Doc i of each segment holds a random
// number (`min_words` to `max_words`) of words drawn from "w0" … "w{vocabulary-1}", word k with
// weight 1/(k+1) (or all alike when `flat`), so low-numbered words fill many blocks and
// high-numbered ones few. With `dense_clusters`, docs 0 to 63 of every 1024 instead repeat two
// of "w0" … "w3" 3 to 8 times each: short runs of docs that score near the bounds of two terms
// at once, between long stretches of blocks whose bounds are lower.
struct RandomIndexShape {
  std::uint32_t seed = 1;
  std::vector<std::uint32_t> segment_docs = {1500};
  std::uint32_t vocabulary = 6;
  bool flat = false;
  std::uint32_t min_words = 1;
  std::uint32_t max_words = 24;
  bool dense_clusters = false;
};
struct RandomIndex {
  Searcher searcher;
  Field body;
};
RandomIndex open_random_index(const RandomIndexShape& shape);
// The kit input of that index; `body` receives the field.
kit::IndexInput random_index_input(const RandomIndexShape& shape, Field& body);

QueryBox term_query(Field field, const std::string& word);
WeightBox compile_scoring(const Query& query, const Searcher& searcher);
WeightBox compile_not_scoring(const Query& query, const Searcher& searcher);

// Every doc and score that the weight's for_each gives in the segment.
std::map<DocId, Score> for_each_scores(const Weight& weight, const SegmentReader& reader);

struct Hit {
  DocId doc;
  Score score;
  bool operator==(const Hit&) const = default;
};

// Keeps the best n hits seen, ranked by higher score, then lower doc; once full its threshold
// is the score of the worst hit kept.
class TopN {
 public:
  explicit TopN(std::size_t n) : n_(n) {}
  Score push(DocId doc, Score score);
  // Best first.
  std::vector<Hit> sorted() const;

 private:
  std::size_t n_;
  std::vector<Hit> hits_;
};

// The best n of the given scores, best first.
std::vector<Hit> exhaustive_top_n(const std::map<DocId, Score>& scores, std::size_t n);

}  // namespace orvalin::testing

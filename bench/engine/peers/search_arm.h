#pragma once
// One engine of the side-by-side run: it has indexed the glosses and answers a query text with
// document ids, best first. Every arm scores with BM25 (k1 1.2, b 0.75) over lower-cased,
// English-stemmed words, keeps stop words and takes the OR of the query's words.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace tolvaran::bench {

// A document id and the score the engine gave it, in the engine's own scale.
struct ScoredId {
  std::uint32_t id = 0;
  double score = 0;
};

class SearchArm {
 public:
  virtual ~SearchArm() = default;
  // A short name for the figures, and one line on the engine and its settings.
  virtual std::string name() const = 0;
  virtual std::string settings() const = 0;
  // At most k distinct document ids, best first, from the raw query text.
  virtual Result<std::vector<ScoredId>> search(std::string_view text, std::size_t k) = 0;
};

}  // namespace tolvaran::bench

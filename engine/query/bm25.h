#pragma once
// Bm25Weight: what BM25 needs to score one term: the weight idf × (k1 + 1), times any boost,
// and a cache of the length normalisation k1 × (1 − b + b × dl / avgdl) for each of the 256
// fieldnorm ids, shared by every copy. All arithmetic is 32-bit float in a fixed order, so
// that every path that scores a doc gives the same bits.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/query/explanation.h"
#include "engine/query/scorer.h"
#include "engine/storage/engine_error.h"

namespace orvalin {

inline constexpr float kBm25K1 = 1.2f;
inline constexpr float kBm25B = 0.75f;
inline constexpr float kBm25OneMinusB = 0.25f;
inline constexpr float kBm25K1PlusOne = 2.2f;

using NormCache = std::array<float, 256>;

class Bm25Weight {
 public:
  // The weight of a term held by `doc_freq` of `total_num_docs` docs whose field averages
  // `average_fieldnorm` tokens. A doc frequency above the number of docs can only come from a
  // damaged index and is refused as data corruption.
  static EngineResult<Bm25Weight> for_one_term(std::uint64_t doc_freq, std::uint64_t total_num_docs,
                                               float average_fieldnorm);
  // The weight of a query compiled with scoring off: "<no score>" for the idf, weight 2.2 and an
  // average norm of 1, so that a doc with frequency 1 and length 1 scores exactly 1.
  static Bm25Weight without_scoring();

  // A copy whose weight is multiplied by `boost` unless the boost is exactly 1.
  Bm25Weight boost_by(Score boost) const;

  // (tf / (cache[id] + tf)) × weight.
  Score score(std::uint8_t fieldnorm_id, std::uint32_t term_freq) const {
    return tf_factor(fieldnorm_id, term_freq) * weight_;
  }
  // tf / (cache[id] + tf).
  float tf_factor(std::uint8_t fieldnorm_id, std::uint32_t term_freq) const {
    const auto tf = static_cast<float>(term_freq);
    return tf / ((*cache_)[fieldnorm_id] + tf);
  }
  // weight × (T / (cache[id] + T)) with T the longest length: a bound for the docs of a term
  // whose fieldnorm id is at most `fieldnorm_id`, or whose frequency is at most their length.
  Score max_score(std::uint8_t fieldnorm_id = 255) const;

  // The BM25 tree of a doc with this fieldnorm id and term frequency; its value is the score.
  Explanation explain(std::uint8_t fieldnorm_id, std::uint32_t term_freq) const;

  // The idf part of explain's tree ("<no score>" without scoring); never null.
  const Explanation* idf_explanation() const { return idf_explanation_.get(); }
  Score weight() const { return weight_; }
  float average_fieldnorm() const { return average_fieldnorm_; }
  const NormCache& norm_cache() const { return *cache_; }
  const std::shared_ptr<const NormCache>& shared_norm_cache() const { return cache_; }

 private:
  Bm25Weight(std::shared_ptr<const Explanation> idf_explanation, Score weight, std::shared_ptr<const NormCache> cache,
             float average_fieldnorm)
      : idf_explanation_(std::move(idf_explanation)),
        weight_(weight),
        cache_(std::move(cache)),
        average_fieldnorm_(average_fieldnorm) {}

  std::shared_ptr<const Explanation> idf_explanation_;  // shared by every copy, like the cache
  Score weight_;
  std::shared_ptr<const NormCache> cache_;
  float average_fieldnorm_;
};

// ln(1 + (N − n + 0.5) / (n + 0.5)) in 32-bit floats; n must not exceed N.
float bm25_idf(std::uint64_t doc_freq, std::uint64_t total_num_docs);

}  // namespace orvalin

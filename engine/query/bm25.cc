/*
 * Builds the weight of a term and the table of length norms that its scores use. The norm part of
 * the formula is worked out once for each of the 256 fieldnorm ids, so scoring looks it up by id,
 * and weight_ carries the idf, (K1+1) and any boost as a single factor. Weights can share one
 * table through shared pointers, and explain lays the same numbers out as a tree.
 */
#include "engine/query/bm25.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/fieldnorm/fieldnorm_table.h"

namespace orvalin {
namespace {

// The float nearest to 2013265944, the length of id 255.
constexpr float kLongestFieldNorm = 2013265920.0f;

// The terms of a field share its average, so the last cache built on this thread is kept for
// the next term with the same average (compared bit for bit).
std::shared_ptr<const NormCache> scored_norm_cache(float average_fieldnorm) {
  thread_local std::uint32_t last_average_bits = 0;
  thread_local std::shared_ptr<const NormCache> last_cache;
  const auto average_bits = std::bit_cast<std::uint32_t>(average_fieldnorm);
  // The pointer is tested as well because the initial bits 0 are also those of an average of 0.0.
  // Comparing bits lets even a NaN average match itself.
  if (last_cache && average_bits == last_average_bits) return last_cache;
  auto cache = std::make_shared<NormCache>();
  for (unsigned id = 0; id < 256; ++id) {
    // A field of exactly average length gets b + (1 - b) = 1 times k1, and one twice as long gets
    // (1 + b) times k1, up to rounding.
    const auto length = static_cast<float>(FieldNormIdTable[id]);
    (*cache)[id] = ((length * kBm25B) / average_fieldnorm + kBm25OneMinusB) * kBm25K1;
  }
  last_average_bits = average_bits;
  // Replacing the kept table drops only this thread's reference; weights that hold the old one
  // keep it alive.
  last_cache = cache;
  return cache;
}

std::shared_ptr<const NormCache> unscored_norm_cache() {
  auto cache = std::make_shared<NormCache>();
  for (unsigned id = 0; id < 256; ++id) {
    // Same formula with an average of 1, the value without_scoring also stores in its weight.
    const auto length = static_cast<float>(FieldNormIdTable[id]);
    (*cache)[id] = ((length * kBm25B) + kBm25OneMinusB) * kBm25K1;
  }
  return cache;
}

}  // namespace

float bm25_idf(std::uint64_t doc_freq, std::uint64_t total_num_docs) {
  // Needs doc_freq to be at most total_num_docs, or the unsigned subtraction wraps. For 10 of 100
  // docs the result is log(1 + 90.5 / 10.5), about 2.26; the added 1 keeps it above zero even when
  // every doc has the term.
  const float numerator = static_cast<float>(total_num_docs - doc_freq) + 0.5f;
  const float denominator = 0.5f + static_cast<float>(doc_freq);
  return std::log(1.0f + numerator / denominator);
}

EngineResult<Bm25Weight> Bm25Weight::for_one_term(std::uint64_t doc_freq, std::uint64_t total_num_docs,
                                                  float average_fieldnorm) {
  // Must come before bm25_idf, which subtracts the two counts unsigned.
  if (doc_freq > total_num_docs) {
    return std::unexpected(EngineError::data_corruption("a term's document frequency " + std::to_string(doc_freq) +
                                                        " exceeds the " + std::to_string(total_num_docs) +
                                                        " documents of the index"));
  }
  const float idf = bm25_idf(doc_freq, total_num_docs);
  auto idf_explanation =
      std::make_shared<Explanation>("idf, computed as log(1 + (N - n + 0.5) / (n + 0.5))", idf);
  idf_explanation->add_const("n, number of docs containing this term", static_cast<float>(doc_freq));
  idf_explanation->add_const("N, total number of docs", static_cast<float>(total_num_docs));
  return Bm25Weight(std::move(idf_explanation), idf * kBm25K1PlusOne, scored_norm_cache(average_fieldnorm),
                    average_fieldnorm);
}

Bm25Weight Bm25Weight::without_scoring() {
  // Built once: every unscored weight shares the same cache.
  static const std::shared_ptr<const NormCache> cache = unscored_norm_cache();
  static const auto no_score = std::make_shared<const Explanation>("<no score>", 1.0f);
  return Bm25Weight(no_score, kBm25K1PlusOne, cache, 1.0f);
}

Bm25Weight Bm25Weight::boost_by(Score boost) const {
  // Only weight_ changes in the copy, so boosts multiply: 2 and then 3 gives 6 times the weight.
  Bm25Weight boosted = *this;
  // A boost that is not a number differs from 1 too.
  if (!(boost == 1.0f)) boosted.weight_ = weight_ * boost;
  return boosted;
}

Score Bm25Weight::max_score(std::uint8_t fieldnorm_id) const {
  // freq / (freq + norm) grows with freq, so putting the longest field length in its place gives a
  // ceiling for a norm and weight that are positive.
  return weight_ * (kLongestFieldNorm / ((*cache_)[fieldnorm_id] + kLongestFieldNorm));
}

Explanation Bm25Weight::explain(std::uint8_t fieldnorm_id, std::uint32_t term_freq) const {
  const float tf_part = tf_factor(fieldnorm_id, term_freq);
  Explanation tf_node("freq / (freq + k1 * (1 - b + b * dl / avgdl))", tf_part);
  tf_node.add_const("freq, occurrences of term within document", static_cast<float>(term_freq));
  tf_node.add_const("k1, term saturation parameter", kBm25K1);
  tf_node.add_const("b, length normalization parameter", kBm25B);
  tf_node.add_const("dl, length of field", static_cast<float>(fieldnorm_id_to_length(fieldnorm_id)));
  tf_node.add_const("avgdl, average length of field", average_fieldnorm_);

  // weight_ already includes the idf, so only the term-frequency part is multiplied in here.
  Explanation root("TermQuery, product of...", weight_ * tf_part);
  root.add_const("(K1+1)", kBm25K1PlusOne);
  if (idf_explanation_) root.add_detail(*idf_explanation_);
  root.add_detail(std::move(tf_node));
  return root;
}

}  // namespace orvalin

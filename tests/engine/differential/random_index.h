#pragma once
// Random indexes and random queries for differential tests. One seed gives one corpus, kept
// twice: as token lists for the brute-force scorer and as kit input for the index writer, so
// the engine reads exactly what the scorer counts. Everything is drawn from the seed alone.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/engine/differential/bm25_reference.h"
#include "tools/engine_kit/index/index_kit.h"

namespace orvalin::testing {

// Fields of the random indexes.
inline constexpr std::uint32_t kRandomBody = 0;   // frequencies and norms
inline constexpr std::uint32_t kRandomTitle = 1;  // frequencies, positions and norms
inline constexpr std::uint32_t kRandomTags = 2;   // doc ids only, no norms
inline constexpr std::uint32_t kRandomFieldCount = 3;

// A word no document holds.
inline constexpr const char* kAbsentWord = "absent";

// A deterministic generator whose draws do not depend on the standard library's distributions.
class SeededDraw {
 public:
  explicit SeededDraw(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next();
  // Uniform in [0, n); n > 0.
  std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(next() % n); }
  bool chance(std::uint32_t percent) { return below(100) < percent; }
  // Word i with weight 1 / (i + 1): a few words are in most documents, most are rare.
  std::uint32_t skewed(std::uint32_t n);

 private:
  std::uint64_t state_;
};

struct RandomIndex {
  RefCorpus corpus;
  kit::IndexInput input;
  std::vector<std::string> vocabulary;
};

// One to three segments of 1 to 700 documents, some with deletions; long documents now and
// then, so length codes past the exact range appear, and terms in many 128-doc blocks.
RandomIndex random_index(std::uint64_t seed);

// A random query of depth at most `depth`: terms of the three fields (now and then an absent
// one or one read without frequencies), boosts, constant scores and booleans of one to five
// clauses with every occurrence and minimum-match counts up to one past their optional clauses.
RefQuery random_query(SeededDraw& draw, const RandomIndex& index, int depth);
// A disjunction of two to six frequency-reading terms, some boosted: the shape that prunes by
// block maxima.
RefQuery random_disjunction(SeededDraw& draw, const RandomIndex& index);

}  // namespace orvalin::testing

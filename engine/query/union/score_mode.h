#pragma once
// Score modes of the combining scorers: ScoreSum adds up the scores of the children that hold a
// doc, ScoreNone keeps no score state and scores every doc 1.
#include <functional>

#include "engine/query/scorer.h"

namespace orvalin {

struct ScoreSum {
  static constexpr bool kSums = true;
};
struct ScoreNone {
  static constexpr bool kSums = false;
};

template <class Mode>
concept ScoreMode = std::same_as<Mode, ScoreSum> || std::same_as<Mode, ScoreNone>;

// Yields the starting value of a ScoreSum accumulator.
using ScoreFactory = std::function<Score()>;

}  // namespace orvalin

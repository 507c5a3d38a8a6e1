#pragma once
// The ranking trace of keyword retrieval, printed to the error stream when TOLVARAN_RANK_DEBUG
// is set (to any value, even empty).
#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "src/answer/question/question_profile.h"
#include "src/answer/scoring/scored_fact.h"

namespace tolvaran {

bool rank_trace_enabled();

// A duration the way the trace shows it: the largest unit of s, ms, µs and ns in which it is at
// least 1, with every significant fractional digit ("1.5ms", "12µs", "0ns").
std::string format_trace_duration(std::chrono::nanoseconds duration);

struct RankTimes {
  std::chrono::nanoseconds plan, fetch, rank;
};

std::string format_rank_trace(std::string_view question, const QuestionProfile& profile, const RankTimes& times,
                              std::span<const ScoredFact> scored);

}  // namespace tolvaran

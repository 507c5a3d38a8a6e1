#pragma once
// Citations of an answer: supporting facts that say the same thing merged into one numbered
// entry that lists every source stating it. An entry's position in the list, plus one, is the
// citation number that front ends show.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "src/answer/compose/summary_composition.h"
#include "src/answer/facts/supporting_fact.h"

namespace tolvaran {

// A source as a (title, url) pair; equal when both texts are byte-equal, empty texts included.
using CitedSource = SummarySource;

struct CitedFact {
  std::string statement;  // texts of the best-scoring member (the first of equal scores)
  std::string subject;
  std::string relation;
  std::string object;
  std::string source;
  std::string source_url;
  std::vector<CitedSource> sources;  // distinct; the best member's pair first
  std::string quote;                 // the first member quote that adds words, or empty
  std::uint64_t evidence = 1;        // sum over members of max(evidence, 1)
  std::uint64_t support = 1;         // distinct source titles + sum of (max(evidence, 1) - 1)
  float score = 0.0f;                // highest member score
  bool asked_caution = false;        // some member is a caution about what was asked
  bool says_otherwise = false;       // some member says otherwise (SupportingFact::says_otherwise)
  bool leads = false;                // some member leads the answer (SupportingFact::leads)
};

// Merges facts that restate one claim (is_same_claim) and orders the entries by
// score + min(0.25 ln evidence, 0.5), highest first, then by more evidence; stable. Facts with
// blank statements are left out. Never fails.
std::vector<CitedFact> group_cited_facts(std::span<const SupportingFact> facts);

// The distinct sources that state the entry: its `sources` that have a title or an address.
std::uint64_t count_distinct_sources(const CitedFact& entry);

// True when at least a quarter of the quote's long words (counting repeats) are missing from
// the statement; false for a quote without long words.
bool quote_adds_words(std::string_view statement, std::string_view quote);

// The text's lower-cased words of 3 bytes or more, in order; nothing else is filtered.
std::vector<std::string> long_words(std::string_view text);

}  // namespace tolvaran

#pragma once
// The engine's side of the differential tests: a random index opened from the kit's files, the
// reference's query trees rebuilt as engine queries, and the engine's matches and best hits in
// the reference's terms.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/index/index_reader.h"
#include "engine/query/query.h"
#include "tests/engine/differential/random_index.h"

namespace orvalin::testing {

struct OpenedIndex {
  RandomIndex random;
  IndexReader reader;
  Searcher searcher;
};

// Writes the seed's random index into memory and opens it; fails the calling test otherwise.
std::unique_ptr<OpenedIndex> open_random_index(std::uint64_t seed);

QueryBox engine_query(const RefQuery& query);

// The weight's `for_each` over one segment.
EngineResult<std::vector<RefHit>> engine_matches(const Weight& weight, const Searcher& searcher,
                                                 std::uint32_t segment);
// Every segment's best hits through the top-N collector, merged in hit order, at most n.
EngineResult<std::vector<RefHit>> engine_top_n(const Weight& weight, const Searcher& searcher, std::uint32_t n);

}  // namespace orvalin::testing

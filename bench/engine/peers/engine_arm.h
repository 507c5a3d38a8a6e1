#pragma once
// Our engine in the side-by-side run and behind the adapter: an index written by the index
// kit's writer, one segment with the text field "gloss" (lower-cased, English stems, term
// frequencies and field norms) and the fast field "id", opened from its folder and searched
// with the OR of the query's analysed words, BM25 k1 1.2 and b 0.75, on the calling thread.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/engine/peers/search_arm.h"

namespace tolvaran::bench {

struct GlossDocument {
  std::uint64_t id = 0;
  std::string gloss;
};

// Writes the index of the documents, in their order, into `folder`, which must exist and be
// empty: nothing already there is replaced.
Result<void> write_gloss_index(const std::vector<GlossDocument>& documents, const std::filesystem::path& folder);

// Opens the index in `folder` for searching.
Result<std::unique_ptr<SearchArm>> open_engine_arm(const std::filesystem::path& folder);

}  // namespace tolvaran::bench

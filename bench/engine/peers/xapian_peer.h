#pragma once
// The Xapian peer: a database in a folder of its own, documents added in id order, terms
// stemmed by its English stemmer with no stop words and no positions, BM25 with k1 1.2 and
// b 0.75 set explicitly, queries parsed as the OR of their stemmed words.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/engine/peers/search_arm.h"

namespace tolvaran::bench {

// Indexes glosses[i] as document i + 1 in `folder`, which must not exist yet.
Result<std::unique_ptr<SearchArm>> build_xapian_peer(const std::vector<std::string>& glosses,
                                                     const std::filesystem::path& folder);

}  // namespace tolvaran::bench

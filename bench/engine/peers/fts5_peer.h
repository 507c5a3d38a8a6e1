#pragma once
// The SQLite FTS5 peer: an in-memory database with one full-text table, documents inserted
// with their ids as row ids, the porter tokenizer over unicode61 (lower-case and English
// stems; FTS5 keeps no stop words), ranked by bm25(), whose k1 1.2 and b 0.75 are built in.
#include <memory>
#include <string>
#include <vector>

#include "bench/engine/peers/search_arm.h"

namespace tolvaran::bench {

Result<std::unique_ptr<SearchArm>> build_fts5_peer(const std::vector<std::string>& glosses);

}  // namespace tolvaran::bench

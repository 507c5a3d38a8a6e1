#pragma once
// One keyword search over one module's index.
#include <string>
#include <vector>

#include "base/error.h"
#include "engine/index/index_reader.h"
#include "engine/query/query.h"
#include "src/search/search_types.h"

namespace tolvaran {

// The boolean query of the request over the module index fields; null when no entry has a
// word, which matches nothing.
orvalin::QueryBox build_search_query(const SearchRequest& request);

// The module's best hits for the request, best first, at most request.limit (at least 1),
// each carrying `index_name` and the document's "fact_id"; hits without a fact id are left out.
// An engine failure while compiling the query or collecting a segment is an error carrying the
// engine's message.
Result<std::vector<SearchHit>> search_index(const SearchRequest& request, const orvalin::IndexReader& reader,
                                    const std::string& index_name);

}  // namespace tolvaran

#pragma once
// A module index whose hits and statement terms are scripted, for tests of the code above
// keyword search.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "src/search/search_index_set.h"

namespace tolvaran::testing {

class ScriptedModuleIndex : public ModuleIndexBackend {
 public:
  using Hits = std::function<Result<std::vector<SearchHit>>(const SearchRequest&, const std::string& name)>;
  // Per segment: (term, document frequency) pairs, in any order.
  using Segments = std::vector<std::vector<std::pair<std::string, std::uint64_t>>>;

  ScriptedModuleIndex(Hits hits, Segments segments) : hits_(std::move(hits)), segments_(std::move(segments)) {
    for (auto& segment : segments_) std::sort(segment.begin(), segment.end());
  }

  Result<std::vector<SearchHit>> search(const SearchRequest& request, const std::string& name) const override {
    return hits_ ? hits_(request, name) : std::vector<SearchHit>{};
  }
  void scan_statement_terms(std::string_view lower, std::string_view upper, std::size_t per_segment,
                            const StatementTermVisitor& visit) const override {
    for (const auto& segment : segments_) {
      std::size_t examined = 0;
      for (const auto& [term, doc_freq] : segment) {
        if (term < lower || term >= upper) continue;
        if (examined++ == per_segment) break;
        visit(term, doc_freq);
      }
    }
  }

 private:
  Hits hits_;
  Segments segments_;
};

}  // namespace tolvaran::testing

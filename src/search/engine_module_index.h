/*
 * Fits an engine index reader to the ModuleIndexBackend interface, through which a module is
 * searched and its statement terms are scanned.
 */
#pragma once
// One module's opened search index, read through the search engine.
#include <string>

#include "engine/index/index_reader.h"
#include "src/search/search_index_set.h"

namespace tolvaran {

class EngineModuleIndex final : public ModuleIndexBackend {
 public:
  explicit EngineModuleIndex(orvalin::IndexReader reader) : reader_(std::move(reader)) {}

  Result<std::vector<SearchHit>> search(const SearchRequest& request, const std::string& index_name) const override;
  void scan_statement_terms(std::string_view lower, std::string_view upper, std::size_t per_segment,
                            const StatementTermVisitor& visit) const override;

  // The reference is to this object's own reader and must not outlive it.
  const orvalin::IndexReader& reader() const { return reader_; }

 private:
  orvalin::IndexReader reader_;
};

}  // namespace tolvaran

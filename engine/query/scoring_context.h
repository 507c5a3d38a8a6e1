#pragma once
// ScoringContext: what a query is compiled with. With scoring on it has a searcher and the
// statistics that scores are computed from (the searcher's own unless others are given); with
// scoring off a schema and, optionally, a searcher, and weights may take cheaper paths that
// compute no meaningful scores.
#include <optional>

#include "engine/index/searcher.h"
#include "engine/query/scoring_statistics.h"
#include "engine/schema/schema.h"

namespace orvalin {

class ScoringContext {
 public:
  // Scoring on, with the searcher's statistics.
  static ScoringContext enabled(Searcher searcher);
  // Scoring on, with other statistics, which must outlive the context.
  static ScoringContext enabled(Searcher searcher, const ScoringStatistics& statistics);
  // Scoring off.
  static ScoringContext disabled(SchemaHandle schema, std::optional<Searcher> searcher = std::nullopt);

  bool is_scoring_enabled() const { return scoring_enabled_; }
  // With scoring on, the searcher's schema.
  const Schema& schema() const { return *schema_; }
  const SchemaHandle& schema_handle() const { return schema_; }
  // Always present with scoring on.
  const Searcher* searcher() const { return searcher_ ? &*searcher_ : nullptr; }
  // Present only with scoring on.
  const ScoringStatistics* statistics() const;

 private:
  ScoringContext(bool scoring_enabled, SchemaHandle schema, std::optional<Searcher> searcher,
                 const ScoringStatistics* statistics)
      : scoring_enabled_(scoring_enabled),
        schema_(std::move(schema)),
        searcher_(std::move(searcher)),
        statistics_(statistics) {}

  bool scoring_enabled_;
  SchemaHandle schema_;
  std::optional<Searcher> searcher_;
  const ScoringStatistics* statistics_;  // null: the searcher's own, or none with scoring off
  std::optional<SearcherStatistics> own_statistics_;
};

}  // namespace orvalin

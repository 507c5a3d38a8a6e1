/*
 * Builds the permitted combinations of schema, searcher and statistics, and resolves which
 * statistics a context exposes.
 */
#include "engine/query/scoring_context.h"

namespace orvalin {

ScoringContext ScoringContext::enabled(Searcher searcher) {
  SchemaHandle schema = searcher.schema();
  // The searcher is copied here because the statistics built next take it over.
  ScoringContext context(true, std::move(schema), searcher, nullptr);
  context.own_statistics_.emplace(std::move(searcher));
  return context;
}

ScoringContext ScoringContext::enabled(Searcher searcher, const ScoringStatistics& statistics) {
  SchemaHandle schema = searcher.schema();
  return ScoringContext(true, std::move(schema), std::move(searcher), &statistics);
}

ScoringContext ScoringContext::disabled(SchemaHandle schema, std::optional<Searcher> searcher) {
  return ScoringContext(false, std::move(schema), std::move(searcher), nullptr);
}

// Own statistics live inside the context, so their address is taken on each call; a stored pointer
// would dangle once the context is moved.
const ScoringStatistics* ScoringContext::statistics() const {
  if (statistics_ != nullptr) return statistics_;
  return own_statistics_ ? &*own_statistics_ : nullptr;
}

}  // namespace orvalin

/*
 * Gives queries their default way of being run: compile into a weight, then put one question to
 * that weight for a single segment or for the searcher's segments in turn. The first failure, in
 * compiling or in a segment, ends the call and its error is moved to the caller, so no partial
 * count is returned. The debug text helper drops an unfinished text.
 */
#include "engine/query/query.h"

namespace orvalin {

EngineResult<Explanation> Query::explain(const Searcher& searcher, DocAddress address) const {
  auto compiled = weight(ScoringContext::enabled(searcher));
  if (!compiled) return std::unexpected(std::move(compiled.error()));
  // Ordinals start at 0, so with 3 segments ordinal 3 is already refused.
  if (address.segment_ord >= searcher.segment_readers().size()) {
    return std::unexpected(EngineError(InvalidArgument{"segment ordinal " + std::to_string(address.segment_ord) +
                                                       " is outside the searcher's " +
                                                       std::to_string(searcher.segment_readers().size()) +
                                                       " segments"}));
  }
  return (*compiled)->explain(searcher.segment_reader(address.segment_ord), address.doc_id);
}

EngineResult<std::uint64_t> Query::count(const Searcher& searcher) const {
  auto compiled = weight(ScoringContext::disabled(searcher.schema(), searcher));
  if (!compiled) return std::unexpected(std::move(compiled.error()));
  std::uint64_t total = 0;
  for (const SegmentReader& reader : searcher.segment_readers()) {
    auto n = (*compiled)->count(reader);
    if (!n) return std::unexpected(std::move(n.error()));
    total += *n;
  }
  return total;
}

std::optional<std::string> query_debug_text(const Query& query) {
  std::string text;
  if (!query.fmt(text)) return std::nullopt;
  return text;
}

}  // namespace orvalin

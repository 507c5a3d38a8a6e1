/*
 * Adds up per-segment figures into corpus totals. Token counts and doc frequencies are gathered
 * anew on every call, opening the field's reader in each segment, and the first failure ends the
 * sum without a partial total.
 */
#include "engine/query/scoring_statistics.h"

#include "engine/query/term_lookup.h"

namespace orvalin {

EngineResult<std::uint64_t> SearcherStatistics::total_num_tokens(Field field) const {
  std::uint64_t total = 0;
  for (const SegmentReader& reader : searcher_.segment_readers()) {
    auto inverted = reader.inverted_index(field);
    if (!inverted) return std::unexpected(std::move(inverted.error()));
    total += (*inverted)->total_num_tokens();
  }
  return total;
}

EngineResult<std::uint64_t> SearcherStatistics::total_num_docs() const { return searcher_.total_num_docs(); }

EngineResult<std::uint64_t> SearcherStatistics::doc_freq(const Term& term) const {
  // Summed in 64 bits, since each segment contributes up to a full 32-bit count.
  std::uint64_t total = 0;
  for (const SegmentReader& reader : searcher_.segment_readers()) {
    auto n = segment_doc_freq(reader, term);
    if (!n) return std::unexpected(std::move(n.error()));
    total += *n;
  }
  return total;
}

EngineResult<std::uint32_t> segment_doc_freq(const SegmentReader& reader, const Term& term) {
  auto inverted = reader.inverted_index(term.field());
  if (!inverted) return std::unexpected(std::move(inverted.error()));
  auto info = lookup_term_info(**inverted, term);
  if (!info) return std::unexpected(std::move(info.error()));
  // Two layers are unwrapped: a failed lookup has already returned, so an empty optional here only
  // means an absent term.
  return info->has_value() ? (*info)->doc_freq : 0u;
}

}  // namespace orvalin

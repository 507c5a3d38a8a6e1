/*
 * Resolves a term in two steps: the FST maps its key bytes to an output number, which then selects
 * the TermInfo.
 */
#include "engine/query/term_lookup.h"

#include "engine/termdict/fst_lookup.h"

namespace orvalin {

EngineResult<std::optional<TermInfo>> lookup_term_info(const InvertedIndexReader& reader, const Term& term) {
  const auto found = lookup_fst_key(reader.terms().fst(), term_key_bytes(term));
  if (!found) return std::unexpected(dictionary_corruption_error(found.error()));
  // A miss is a success with an empty optional, which keeps it distinct from a damaged dictionary.
  if (!found->found) return std::optional<TermInfo>();
  auto info = get_term_info(reader.terms(), found->output);
  if (!info) return std::unexpected(dictionary_corruption_error(info.error()));
  return std::optional<TermInfo>(*info);
}

}  // namespace orvalin

/*
 * Answers searches and term scans from one engine reader. Searches go straight to search_index,
 * while a scan takes a searcher and streams the statement dictionary of one segment after another
 * to the visitor. Nothing is merged between segments, so a term found in two of them is visited
 * twice, each time with that segment's document count.
 */
#include "src/search/engine_module_index.h"

#include "base/bytes/byte_reader.h"
#include "engine/termdict/fst_stream.h"
#include "src/search/module_index_schema.h"
#include "src/search/search_index.h"

namespace tolvaran {
namespace {

Bytes as_bytes(std::string_view text) { return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}; }

// Walks one segment's statement terms in [lower, upper). A damaged dictionary ends the walk
// of this segment: what it gave so far stays counted.
void scan_segment(const orvalin::SegmentReader& segment, orvalin::FstBound lower, orvalin::FstBound upper,
                  std::size_t per_segment, const StatementTermVisitor& visit) {
  auto field = segment.inverted_index(kStatementField);
  if (!field) return;
  const orvalin::TermDictionary& terms = (*field)->terms();
  orvalin::FstStream stream(terms.fst(), std::move(lower), std::move(upper));
  std::size_t examined = 0;
  for (;;) {
    auto entry = stream.next();
    // A failed read and the end of the range both stop here, without an error to the caller.
    if (!entry || !*entry) return;
    const auto info = orvalin::get_term_info(terms, (*entry)->output);
    if (!info) return;
    // Tested before the visit, so a limit of 0 visits nothing.
    if (examined == per_segment) return;
    ++examined;
    const Bytes key = (*entry)->key;
    // The visitor gets a view of the key's bytes, not a string of its own.
    visit(std::string_view(reinterpret_cast<const char*>(key.data()), key.size()), info->doc_freq);
  }
}

}  // namespace

Result<std::vector<SearchHit>> EngineModuleIndex::search(const SearchRequest& request,
                                                         const std::string& index_name) const {
  return search_index(request, reader_, index_name);
}

void EngineModuleIndex::scan_statement_terms(std::string_view lower, std::string_view upper, std::size_t per_segment,
                                             const StatementTermVisitor& visit) const {
  const orvalin::Searcher searcher = reader_.searcher();
  for (const orvalin::SegmentReader& segment : searcher.segment_readers()) {
    // The bounds are built anew for each segment because scan_segment moves them into its stream.
    // `per_segment` also starts afresh, so it does not cap the whole scan.
    scan_segment(segment, orvalin::FstBound::included(as_bytes(lower)), orvalin::FstBound::excluded(as_bytes(upper)),
                 per_segment, visit);
  }
}

}  // namespace tolvaran

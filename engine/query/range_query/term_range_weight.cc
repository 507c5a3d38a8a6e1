/*
 * Answers a range by streaming the dictionary's terms between the bounds and marking the docs of
 * their postings in one bitset. read_range does all the reading, scorer wraps the finished bitset,
 * and explain opens a scorer to test a single doc, so it costs as much as a full scan of the
 * range. A failure at any step returns the error and drops the bits gathered so far.
 */
#include "engine/query/range_query/term_range_weight.h"

#include <fmt/format.h>

#include "engine/postings/block_postings.h"
#include "engine/termdict/fst_stream.h"
#include "engine/termdict/term_dictionary.h"

namespace orvalin {
namespace {

FstBound fst_bound(const Bound<std::vector<std::uint8_t>>& bound) {
  switch (bound.kind) {
    case BoundKind::Included: return FstBound{FstBound::Kind::Included, bound.value};
    case BoundKind::Excluded: return FstBound{FstBound::Kind::Excluded, bound.value};
    case BoundKind::Unbounded: break;
  }
  return FstBound::unbounded();
}

}  // namespace

EngineResult<DocBitSet> TermRangeWeight::read_range(const SegmentReader& reader) const {
  DocBitSet bits(reader.max_doc());
  auto field_reader = reader.inverted_index(field_);
  if (!field_reader) return engine_failure(std::move(field_reader.error()));
  const TermDictionary& dictionary = (*field_reader)->terms();

  FstStream stream(dictionary.fst(), fst_bound(lower_), fst_bound(upper_));
  std::uint64_t terms_read = 0;
  while (true) {
    auto entry = stream.next();
    if (!entry) return engine_failure(dictionary_corruption_error(std::move(entry.error())));
    // A successful but empty entry is the end of the stream; errors have been returned just
    // before, so the two are not confused.
    if (!*entry) break;
    auto term_info = get_term_info(dictionary, (*entry)->output);
    if (!term_info) return engine_failure(dictionary_corruption_error(std::move(term_info.error())));
    // Tested before the postings are opened: with a limit of 2, the third term's info is looked up
    // but its postings are not read, and a limit of 0 gives an empty bitset.
    if (term_limit_ && terms_read >= *term_limit_) break;
    auto postings = (*field_reader)->read_postings(*term_info, RecordOption::Basic);
    if (!postings) return engine_failure(std::move(postings.error()));
    ++terms_read;
    // A block with a doc_count of 0 marks the end of the postings.
    for (; postings->doc_count > 0; advance_block_postings(*postings)) {
      for (const DocId doc : block_docs(*postings)) {
        // The bitset has room for docs below max_doc only, so this precedes the insert: with
        // max_doc 100, doc 99 is marked and doc 100 fails the whole read. A doc that several terms
        // share just has its bit set again.
        if (doc >= bits.max_doc()) {
          return engine_failure(EngineError::data_corruption(
              fmt::format("a posting list names doc {}, beyond the segment's {} docs", doc, bits.max_doc())));
        }
        bits.insert(doc);
      }
    }
  }
  return bits;
}

EngineResult<ScorerBox> TermRangeWeight::scorer(const SegmentReader& reader, Score boost) const {
  auto bits = read_range(reader);
  if (!bits) return engine_failure(std::move(bits.error()));
  return std::make_unique<TermRangeScorer>(BitSetDocSet(std::move(*bits)), boost);
}

EngineResult<Explanation> TermRangeWeight::explain(const SegmentReader& reader, DocId doc) const {
  auto opened = scorer(reader, 1.0f);
  if (!opened) return engine_failure(std::move(opened.error()));
  // Landing on another doc than the one asked for means that the range does not hold it.
  if ((*opened)->seek(doc) != doc) return engine_failure(doc_does_not_match(doc));
  return Explanation("RangeQuery", 1.0f);
}

}  // namespace orvalin

/*
 * Answers text queries from an index folder with the engine's own scoring, behind the common
 * search interface. Opening resolves the text field, one id column per segment and the analyzer up
 * front, so a folder lacking one of them fails before a query is run. A search turns the text into
 * terms, compiles them into one query, collects the best hits of each segment, merges them, and
 * maps documents to external ids. The id columns are matched to segments by position, so both must
 * keep the same order.
 */
#include "bench/engine/peers/engine_arm.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "base/algorithm/stable_order.h"
#include "engine/collector/top_score_collector.h"
#include "engine/columnar/open/fast_field_columns.h"
#include "engine/index/index_reader.h"
#include "engine/query/boolean_query/boolean_query.h"
#include "engine/query/term_query.h"
#include "engine/storage/mmap_directory.h"

namespace tolvaran::bench {
namespace {

std::unexpected<Error> engine_failure(std::string_view what, const orvalin::EngineError& error) {
  return fail(fmt::format("{}: {}", what, error.message()));
}

// Searching changes the reused buffers and the analyzer's use is not guarded, so one object serves
// one search at a time.
class EngineArm final : public SearchArm {
 public:
  // The ids must hold one column per segment of the searcher, in segment order, because search
  // indexes them with a hit's segment number.
  EngineArm(orvalin::Searcher searcher, orvalin::Field gloss, std::vector<orvalin::Column<std::uint64_t>> ids,
            std::unique_ptr<orvalin::Tokenizer> analyzer)
      : searcher_(std::move(searcher)), gloss_(gloss), ids_(std::move(ids)), analyzer_(std::move(analyzer)) {}

  std::string name() const override { return "orvalin"; }
  std::string settings() const override {
    return "Orvalin, BM25 k1=1.2 b=0.75, en_stem (lower-case, English Snowball stems), no stop words, OR of the "
           "words, block-max WAND top-N, one thread";
  }

  Result<std::vector<ScoredId>> search(std::string_view text, std::size_t k) override {
    std::vector<ScoredId> ids;
    std::vector<orvalin::Term> terms;
    auto stream = analyzer_->token_stream(text);
    while (stream->advance()) terms.push_back(orvalin::make_text_term(gloss_, stream->token().text));
    // A text that analyses to no words is a successful search without results, not an error.
    if (terms.empty() || k == 0) return ids;

    orvalin::QueryBox query;
    // A single term needs no boolean wrapper. Repeated words are kept, so a text with the same
    // word twice gets two clauses.
    if (terms.size() == 1) {
      query = std::make_unique<orvalin::TermQuery>(std::move(terms[0]), orvalin::RecordOption::WithFreqs);
    } else {
      std::vector<orvalin::BooleanClause> clauses;
      for (orvalin::Term& term : terms) {
        clauses.push_back({orvalin::Occurrence::Should,
                           std::make_unique<orvalin::TermQuery>(std::move(term), orvalin::RecordOption::WithFreqs)});
      }
      query = std::make_unique<orvalin::BooleanQuery>(std::move(clauses));
    }
    auto weight = query->weight(orvalin::ScoringContext::enabled(searcher_));
    if (!weight) return engine_failure("compiling the query", weight.error());

    // Clamping keeps a k above 4,294,967,295 from being cut to its low 32 bits, which could ask
    // for far fewer hits.
    const auto top_n = static_cast<std::uint32_t>(std::min<std::size_t>(k, std::numeric_limits<std::uint32_t>::max()));
    hits_.clear();
    const auto& segments = searcher_.segment_readers();
    for (std::uint32_t s = 0; s < segments.size(); ++s) {
      // Each segment is asked for the full top_n, since the best hits may all lie in one segment.
      // With k = 10 and three segments, up to 30 hits reach the merge.
      auto found = orvalin::top_n_collect_segment(top_n, **weight, s, segments[s]);
      if (!found) return engine_failure("searching", found.error());
      hits_.insert(hits_.end(), found->begin(), found->end());
    }
    // Ordering across segments must precede the id pass, which keeps the first hit of each id and
    // stops at k.
    stable_order(hits_, orvalin::ranked_hit_precedes);

    seen_.clear();
    for (const orvalin::RankedHit& hit : hits_) {
      if (ids.size() == k) break;
      const auto& column = ids_[hit.segment_ord];
      const auto rows = column.index.value_row_range_of_doc(hit.doc_id);
      if (rows.start >= rows.end) continue;  // a document without an id is not reported
      const std::uint64_t id = column.values->get_val(rows.start);
      // The range test runs first, so an id that does not fit the 32-bit result never enters the
      // set. Of hits sharing an id, the best ranked stays. Dropped hits are not replaced by
      // further collecting: k = 3 over one segment with hits for ids 7, 7, 9 returns just 7 and 9.
      if (id > std::numeric_limits<std::uint32_t>::max() || !seen_.insert(id).second) continue;
      ids.push_back({static_cast<std::uint32_t>(id), hit.score});
    }
    return ids;
  }

 private:
  orvalin::Searcher searcher_;
  orvalin::Field gloss_;
  std::vector<orvalin::Column<std::uint64_t>> ids_;  // per segment
  std::unique_ptr<orvalin::Tokenizer> analyzer_;
  // Reused from query to query.
  std::vector<orvalin::RankedHit> hits_;
  std::unordered_set<std::uint64_t> seen_;
};

}  // namespace

// The index and reader are locals that end with this call; the arm keeps the searcher, the columns
// and the analyzer.
Result<std::unique_ptr<SearchArm>> open_engine_arm(const std::filesystem::path& folder) {
  auto directory = orvalin::open_mmap_directory(folder);
  if (!directory) return fail(fmt::format("{}: the index folder cannot be opened", folder.string()));
  auto index = orvalin::open_index(std::make_unique<orvalin::MmapDirectory>(std::move(*directory)));
  if (!index) return engine_failure(folder.string(), index.error());
  auto reader = orvalin::open_index_reader(*index);
  if (!reader) return engine_failure(folder.string(), reader.error());
  orvalin::Searcher searcher = reader->searcher();

  const auto gloss = searcher.schema()->get_field("gloss");
  if (!gloss) return engine_failure(folder.string(), gloss.error());
  std::vector<orvalin::Column<std::uint64_t>> ids;
  for (const orvalin::SegmentReader& segment : searcher.segment_readers()) {
    auto column = orvalin::open_fast_field_column(segment.fast_fields(), "id", std::nullopt);
    if (!column) return engine_failure(folder.string(), column.error());
    // Two failures are told apart: above, the column could not be opened; here, opening worked but
    // found no such column.
    if (!*column) return fail(fmt::format("{}: a segment has no \"id\" column", folder.string()));
    ids.push_back(std::move((*column)->column));
  }
  auto analyzer = index->tokenizers().get("en_stem");
  if (!analyzer) return fail("the engine has no \"en_stem\" analyzer");
  return std::unique_ptr<SearchArm>(
      std::make_unique<EngineArm>(std::move(searcher), *gloss, std::move(ids), std::move(analyzer)));
}

}  // namespace tolvaran::bench

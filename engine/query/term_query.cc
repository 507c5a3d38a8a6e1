#include "engine/query/term_query.h"

#include <algorithm>

#include "engine/query/empty_scorer.h"
#include "engine/query/term_lookup.h"
#include "engine/schema/field_type.h"
#include "engine/storage/debug_text.h"

namespace orvalin {
namespace {

template <class T>
std::unexpected<EngineError> fail_with(EngineResult<T>& result) {
  return std::unexpected(std::move(result.error()));
}

RecordOption lower_option(RecordOption a, RecordOption b) {
  return static_cast<RecordOption>(std::min(static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b)));
}

EngineResult<Bm25Weight> scored_similarity(const ScoringStatistics& statistics, const Term& term) {
  auto tokens = statistics.total_num_tokens(term.field());
  if (!tokens) return fail_with(tokens);
  auto docs = statistics.total_num_docs();
  if (!docs) return fail_with(docs);
  auto doc_freq = statistics.doc_freq(term);
  if (!doc_freq) return fail_with(doc_freq);
  const float average = static_cast<float>(*tokens) / static_cast<float>(*docs);
  return Bm25Weight::for_one_term(*doc_freq, *docs, average);
}

}  // namespace

bool TermQuery::fmt(std::string& sink) const {
  const auto term = fmt_term(term_);
  if (!term) return false;
  sink += "TermQuery(";
  sink += *term;
  sink += ")";
  return true;
}

EngineResult<WeightBox> TermQuery::weight(const ScoringContext& context) const {
  auto weight = term_weight(context);
  if (!weight) return fail_with(weight);
  return WeightBox(std::move(*weight));
}

EngineResult<std::unique_ptr<TermWeight>> TermQuery::term_weight(const ScoringContext& context) const {
  const Schema& schema = context.schema();
  if (term_.field() >= schema.num_fields()) {
    return std::unexpected(EngineError(InvalidArgument{"field " + std::to_string(term_.field()) +
                                                       " is outside the schema's " +
                                                       std::to_string(schema.num_fields()) + " fields"}));
  }
  const FieldEntry& entry = schema.get_field_entry(term_.field());
  if (!field_is_indexed(entry.field_type)) {
    return std::unexpected(EngineError(SchemaError{"Field " + debug_quoted(entry.name) + " is not indexed."}));
  }
  if (!context.is_scoring_enabled()) {
    return std::make_unique<TermWeight>(term_, RecordOption::Basic, Bm25Weight::without_scoring(), false);
  }
  auto similarity = scored_similarity(*context.statistics(), term_);
  if (!similarity) return fail_with(similarity);
  return std::make_unique<TermWeight>(term_, record_option_, std::move(*similarity), true);
}

EngineResult<ScorerBox> TermWeight::open_term_postings(const SegmentReader& reader, Score boost) const {
  auto inverted = reader.inverted_index(term_.field());
  if (!inverted) return fail_with(inverted);
  const InvertedIndexReader& field = **inverted;
  auto found = lookup_term_info(field, term_);
  if (!found) return fail_with(found);
  if (!found->has_value()) return ScorerBox(std::make_unique<EmptyScorer>());
  const TermInfo& info = **found;
  if (!scoring_enabled_ && info.doc_freq == reader.max_doc()) {
    return ScorerBox(std::make_unique<AllScorer>(reader.max_doc()));
  }

  const RecordOption option = lower_option(record_option_, field.record_option());
  auto postings = field.read_postings(info, option);
  if (!postings) return fail_with(postings);

  std::optional<PositionReader> positions;
  if (option == RecordOption::WithFreqsAndPositions) {
    auto bytes = field.read_positions_bytes(info);
    if (!bytes) return fail_with(bytes);
    auto opened = open_position_reader(std::move(*bytes));
    if (!opened) return std::unexpected(EngineError(std::move(opened.error())));
    positions = std::move(*opened);
  }

  FieldNormReader fieldnorms = FieldNormReader::constant();
  if (scoring_enabled_) {
    if (const auto slice = reader.fieldnorm_data(term_.field())) {
      auto bytes = slice->read_bytes();
      if (!bytes) return std::unexpected(EngineError(std::move(bytes.error())));
      fieldnorms = FieldNormReader::over(std::move(*bytes));
    }
  }
  return ScorerBox(std::make_unique<TermScorer>(std::move(*postings), std::move(fieldnorms),
                                                similarity_.boost_by(boost), reader.max_doc(), std::move(positions)));
}

EngineResult<std::unique_ptr<TermScorer>> TermWeight::term_scorer(const SegmentReader& reader, Score boost) const {
  auto opened = open_term_postings(reader, boost);
  if (!opened) return fail_with(opened);
  return kind_take<TermScorer>(*opened);
}

EngineResult<ScorerBox> TermWeight::scorer(const SegmentReader& reader, Score boost) const {
  return open_term_postings(reader, boost);
}

EngineResult<Explanation> TermWeight::explain(const SegmentReader& reader, DocId doc) const {
  auto opened = open_term_postings(reader, 1.0f);
  if (!opened) return fail_with(opened);
  if (auto* scorer = kind_cast<TermScorer>(**opened)) {
    if (scorer->doc() <= doc) scorer->seek(doc);
    if (const EngineError* failure = scorer->failure()) return std::unexpected(*failure);
    if (scorer->doc() != doc) return std::unexpected(doc_does_not_match(doc));
    Explanation explanation = scorer->bm25_explanation();
    explanation.add_context("Term=" + fmt_term(term_).value_or(""));
    return explanation;
  }
  if (const auto* all = kind_cast<AllScorer>(**opened); all != nullptr && doc < all->max_doc()) {
    return Explanation("AllQuery", 1.0f);
  }
  return std::unexpected(doc_does_not_match(doc));
}

EngineResult<std::uint32_t> TermWeight::count(const SegmentReader& reader) const {
  if (!reader.alive_bitset()) return segment_doc_freq(reader, term_);
  auto opened = open_term_postings(reader, 1.0f);
  if (!opened) return fail_with(opened);
  return count_alive(**opened, reader);
}

EngineResult<void> TermWeight::for_each(const SegmentReader& reader, DocScoreCallback callback) const {
  auto opened = open_term_postings(reader, 1.0f);
  if (!opened) return fail_with(opened);
  return for_each_scorer(**opened, callback);
}

EngineResult<void> TermWeight::for_each_no_score(const SegmentReader& reader, DocBufferCallback callback) const {
  auto opened = open_term_postings(reader, 1.0f);
  if (!opened) return fail_with(opened);
  if (kind_cast<EmptyScorer>(**opened) != nullptr) return {};
  return for_each_no_score_scorer(**opened, callback);
}

EngineResult<void> TermWeight::for_each_pruning(Score threshold, const SegmentReader& reader,
                                                PruningCallback callback) const {
  auto opened = open_term_postings(reader, 1.0f);
  if (!opened) return fail_with(opened);
  if (auto* scorer = kind_cast<TermScorer>(**opened)) return for_each_pruning_term_scorer(threshold, *scorer, callback);
  if (kind_cast<AllScorer>(**opened) != nullptr) {
    return std::unexpected(EngineError(InvalidArgument{"for each pruning should only be called if scoring is enabled"}));
  }
  return {};
}

EngineResult<void> for_each_pruning_term_scorer(Score threshold, TermScorer& scorer, PruningCallback callback) {
  DocId target = scorer.doc();
  while (target != TERMINATED) {
    if (threshold > scorer.block_max_score()) {
      const DocId last = scorer.block_last_doc();
      if (last == TERMINATED) break;
      target = last + 1;
      scorer.skip_to_block(target);
      continue;
    }
    DocId doc = scorer.seek(target);
    while (true) {
      if (doc == TERMINATED) {
        target = TERMINATED;
        break;
      }
      const Score score = scorer.score();
      if (score > threshold) threshold = callback(doc, score);
      if (doc == scorer.block_last_doc()) {
        target = doc + 1;
        scorer.skip_to_block(target);
        break;
      }
      doc = scorer.advance();
    }
  }
  return doc_set_outcome(scorer);
}

}  // namespace orvalin

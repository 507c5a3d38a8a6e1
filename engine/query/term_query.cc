/*
 * Compiles a term query into a weight. weight tries the column shortcut first and otherwise relies
 * on term_weight, which validates the field before it gathers any statistics. Corpus figures are
 * read only with scoring on, so an unscored query is compiled without opening a segment.
 */
#include "engine/query/term_query.h"

#include <string>

#include "engine/query/range_query/range_query_fastfield.h"
#include "engine/schema/field_type.h"
#include "engine/storage/debug_text.h"

namespace orvalin {
namespace {

// Moves the error out so that a function with another value type can return it; the result must
// hold an error.
template <class T>
std::unexpected<EngineError> forward_error(EngineResult<T>& result) {
  return std::unexpected(std::move(result.error()));
}

EngineResult<Bm25Weight> scored_similarity(const ScoringStatistics& statistics, const Term& term) {
  auto tokens = statistics.total_num_tokens(term.field());
  if (!tokens) return forward_error(tokens);
  auto docs = statistics.total_num_docs();
  if (!docs) return forward_error(docs);
  auto doc_freq = statistics.doc_freq(term);
  if (!doc_freq) return forward_error(doc_freq);
  // Average tokens per doc, divided as floats to keep the fraction: 10 tokens over 4 docs give
  // 2.5, where integer division would give 2.
  const float average = static_cast<float>(*tokens) / static_cast<float>(*docs);
  return Bm25Weight::for_one_term(*doc_freq, *docs, average);
}

}  // namespace

bool TermQuery::fmt(std::string& sink) const {
  // The text is made before the sink is touched, so a failure leaves the sink unchanged.
  const auto term = fmt_term(term_);
  if (!term) return false;
  sink += "TermQuery(";
  sink += *term;
  sink += ")";
  return true;
}

EngineResult<WeightBox> TermQuery::weight(const ScoringContext& context) const {
  // Without scoring, a term on a fast field that is not indexed is the one-value range of its
  // column.
  const Schema& schema = context.schema();
  // A field beyond the schema skips the shortcut and is reported by term_weight as an invalid
  // argument.
  if (!context.is_scoring_enabled() && term_.field() < schema.num_fields()) {
    const FieldType& type = schema.get_field_entry(term_.field()).field_type;
    // An indexed field keeps to its postings even when it also has a column.
    if (!field_is_indexed(type) && field_is_fast(type) && term_type_code(term_) != ValueType::Facet) {
      return std::make_unique<FastFieldRangeWeight>(Bound<Term>::included(term_), Bound<Term>::included(term_));
    }
  }
  auto weight = term_weight(context);
  if (!weight) return forward_error(weight);
  // Converts the concrete TermWeight pointer to the base box that callers of weight expect.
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
    // Returns before the statistics are dereferenced, as they are null with scoring off. The
    // query's own record option is replaced by Basic, because no score will use more than the doc
    // ids.
    return std::make_unique<TermWeight>(term_, RecordOption::Basic, Bm25Weight::without_scoring(), false);
  }
  auto similarity = scored_similarity(*context.statistics(), term_);
  if (!similarity) return forward_error(similarity);
  return std::make_unique<TermWeight>(term_, record_option_, std::move(*similarity), true);
}

}  // namespace orvalin

#pragma once
// TermQuery: the docs of one field that hold one term, scored with BM25.
#include "engine/query/query.h"
#include "engine/query/term_weight.h"
#include "engine/schema/field_options.h"
#include "engine/schema/term.h"

namespace orvalin {

class TermQuery final : public Query {
 public:
  TermQuery(Term term, RecordOption record_option) : term_(std::move(term)), record_option_(record_option) {}

  const Term& term() const { return term_; }
  RecordOption record_option() const { return record_option_; }

  QueryBox box_clone() const override { return std::make_unique<TermQuery>(*this); }
  KindTag kind_tag() const override { return KindTag::of<TermQuery>(); }
  // "TermQuery(" + the term's debug text + ")".
  [[nodiscard]] bool fmt(std::string& sink) const override;
  // Fails with a schema error for a field that is not indexed, and with the statistics'
  // failures.
  EngineResult<WeightBox> weight(const ScoringContext& context) const override;
  void query_terms(TermVisitor visitor) const override { visitor(term_, false); }

  // The TermWeight itself, for callers that need its term-specific operations.
  EngineResult<std::unique_ptr<TermWeight>> term_weight(const ScoringContext& context) const;

 private:
  Term term_;
  RecordOption record_option_;
};

}  // namespace orvalin

#pragma once
// BooleanQuery: sub-queries under occurrence rules. A match holds every Must clause, no
// MustNot clause, and either any number of the Should clauses or, when
// minimum_number_should_match is set, at least that many of them.
#include <cstddef>
#include <vector>

#include "engine/query/boolean_query/occurrence.h"
#include "engine/query/query.h"

namespace orvalin {

struct BooleanClause {
  Occurrence occur = Occurrence::Should;
  QueryBox query;
};

class BooleanQuery final : public Query {
 public:
  explicit BooleanQuery(std::vector<BooleanClause> subqueries, std::size_t minimum_number_should_match = 0)
      : subqueries_(std::move(subqueries)), minimum_number_should_match_(minimum_number_should_match) {}

  const std::vector<BooleanClause>& subqueries() const { return subqueries_; }
  std::size_t minimum_number_should_match() const { return minimum_number_should_match_; }

  QueryBox box_clone() const override;
  KindTag kind_tag() const override { return KindTag::of<BooleanQuery>(); }
  // BooleanQuery { subqueries: [(Must, TermQuery(...)), ...], minimum_number_should_match: 0 }
  [[nodiscard]] bool fmt(std::string& sink) const override;
  // Compiles every clause in order; the first failure is returned.
  EngineResult<WeightBox> weight(const ScoringContext& context) const override;
  // The terms of every clause in clause order, MustNot clauses included.
  void query_terms(TermVisitor visitor) const override;

 private:
  std::vector<BooleanClause> subqueries_;
  std::size_t minimum_number_should_match_;
};

}  // namespace orvalin

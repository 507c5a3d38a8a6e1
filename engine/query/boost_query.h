#pragma once
// BoostQuery: the docs of an inner query, every score multiplied by a factor. Compiled with
// scoring off it is the inner query itself.
#include "engine/query/query.h"
#include "engine/query/weight.h"

namespace orvalin {

class BoostQuery final : public Query {
 public:
  BoostQuery(QueryBox query, Score boost) : query_(std::move(query)), boost_(boost) {}

  const Query& query() const { return *query_; }
  Score boost() const { return boost_; }

  QueryBox box_clone() const override { return std::make_unique<BoostQuery>(query_->box_clone(), boost_); }
  KindTag kind_tag() const override { return KindTag::of<BoostQuery>(); }
  // "Boost(query=" + the inner query's text + ", boost=" + the boost + ")".
  [[nodiscard]] bool fmt(std::string& sink) const override;
  // With scoring on, a BoostWeight over the inner weight; with scoring off, the inner weight.
  EngineResult<WeightBox> weight(const ScoringContext& context) const override;
  void query_terms(TermVisitor visitor) const override { query_->query_terms(visitor); }

 private:
  QueryBox query_;
  Score boost_;
};

class BoostWeight final : public Weight {
 public:
  BoostWeight(WeightBox weight, Score boost) : weight_(std::move(weight)), boost_(boost) {}

  // The inner scorer opened with boost × this weight's boost.
  EngineResult<ScorerBox> scorer(const SegmentReader& reader, Score boost) const override;
  // "Boost x" + the boost + " of ..." over the inner explanation, valued inner × boost.
  EngineResult<Explanation> explain(const SegmentReader& reader, DocId doc) const override;
  EngineResult<std::uint32_t> count(const SegmentReader& reader) const override { return weight_->count(reader); }

  const Weight& weight() const { return *weight_; }
  Score boost() const { return boost_; }

 private:
  WeightBox weight_;
  Score boost_;
};

}  // namespace orvalin

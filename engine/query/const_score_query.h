#pragma once
// ConstScoreQuery: the docs of an inner query, each with the same score. Compiled with scoring
// off it is the inner query itself.
#include "engine/query/query.h"
#include "engine/query/weight.h"

namespace orvalin {

class ConstScoreQuery final : public Query {
 public:
  ConstScoreQuery(QueryBox query, Score score) : query_(std::move(query)), score_(score) {}

  const Query& query() const { return *query_; }
  Score score() const { return score_; }

  QueryBox box_clone() const override { return std::make_unique<ConstScoreQuery>(query_->box_clone(), score_); }
  KindTag kind_tag() const override { return KindTag::of<ConstScoreQuery>(); }
  // "Const(score=" + the score + ", query=" + the inner query's text + ")".
  [[nodiscard]] bool fmt(std::string& sink) const override;
  // With scoring on, a ConstWeight over the inner weight; with scoring off, the inner weight.
  EngineResult<WeightBox> weight(const ScoringContext& context) const override;
  void query_terms(TermVisitor visitor) const override { query_->query_terms(visitor); }

 private:
  QueryBox query_;
  Score score_;
};

class ConstWeight final : public Weight {
 public:
  ConstWeight(WeightBox weight, Score score) : weight_(std::move(weight)), score_(score) {}

  // The inner scorer opened with boost, every doc scoring boost × score.
  EngineResult<ScorerBox> scorer(const SegmentReader& reader, Score boost) const override;
  // "Const" valued score over the inner explanation.
  EngineResult<Explanation> explain(const SegmentReader& reader, DocId doc) const override;
  EngineResult<std::uint32_t> count(const SegmentReader& reader) const override { return weight_->count(reader); }
  EngineResult<void> for_each(const SegmentReader& reader, DocScoreCallback callback) const override;
  EngineResult<void> for_each_pruning(Score threshold, const SegmentReader& reader,
                                      PruningCallback callback) const override;

  const Weight& weight() const { return *weight_; }
  Score score() const { return score_; }

 private:
  WeightBox weight_;
  Score score_;
};

// The docs of an inner scorer, each scoring one stored score.
class ConstScorer final : public Scorer {
 public:
  ConstScorer(ScorerBox scorer, Score score) : scorer_(std::move(scorer)), score_(score) {}

  KindTag kind_tag() const override { return KindTag::of<ConstScorer>(); }
  DocId advance() override { return scorer_->advance(); }
  DocId seek(DocId target) override { return scorer_->seek(target); }
  std::size_t fill_buffer(DocBuffer& buffer) override { return scorer_->fill_buffer(buffer); }
  DocId doc() const override { return scorer_->doc(); }
  std::uint32_t size_hint() const override { return scorer_->size_hint(); }
  std::uint64_t cost() const override { return scorer_->cost(); }
  const EngineError* failure() const override { return scorer_->failure(); }
  Score score() override { return score_; }

  Scorer& inner() { return *scorer_; }

 private:
  ScorerBox scorer_;
  Score score_;
};

}  // namespace orvalin

#pragma once
// Intersections: the docs that every one of several scorers holds. The two cheapest scorers
// (`left` and `right`) drive; the others, in ascending cost order, are only probed. Every
// candidate comes from `left`, which also holds the current doc.
//
// IntersectionScorer drives through boxed scorers; TermIntersectionScorer holds its two drivers
// as term scorers by value, so they are sought without virtual calls.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/query/child_scorer.h"
#include "engine/query/scorer.h"
#include "engine/query/term_scorer.h"

namespace orvalin {

// The estimated size of an intersection: the first size hint, scaled by each further one's share
// of the segment's docs times a factor that falls from 1.2 by 0.1 per scorer down to 1.0; never
// above the smallest size hint.
std::uint32_t intersection_size_estimate(std::uint32_t first, const std::vector<std::uint32_t>& others,
                                         std::uint32_t num_docs);

// Moves every scorer, visited through `each(visit)` in a fixed order, to the first doc that all
// hold, at or after the largest current doc; restarts from the first scorer whenever one lands
// beyond the candidate. Returns the common doc, possibly TERMINATED.
template <class ForEach>
DocId align_doc_sets(ForEach each) {
  DocId candidate = 0;
  each([&](auto& docs) {
    candidate = std::max(candidate, docs.doc());
    return true;
  });
  for (;;) {
    bool agreed = true;
    each([&](auto& docs) {
      const DocId reached = reach(docs, candidate);
      if (reached == candidate) return true;
      candidate = reached;
      agreed = false;
      return false;
    });
    if (agreed) return candidate;
  }
}

template <class Driver>
class Intersection final : public Scorer {
 public:
  // The scorers stand on a common doc (align_doc_sets), `others` in ascending cost order.
  Intersection(Driver left, Driver right, std::vector<ScorerBox> others, std::uint32_t num_docs)
      : left_(std::move(left)), right_(std::move(right)), others_(std::move(others)), num_docs_(num_docs) {}

  KindTag kind_tag() const override { return KindTag::of<Intersection>(); }

  DocId advance() override {
    auto& left = as_scorer(left_);
    DocId candidate = left.doc() + 1;
    for (;;) {
      if (candidate >= TERMINATED) return left.seek(TERMINATED);
      const DocId current = left.seek(candidate);
      const SeekExactResult right = probe(as_scorer(right_), current);
      if (right.missed) {
        candidate = right.doc;
        continue;
      }
      const std::optional<DocId> miss = probe_others(current);
      if (!miss) return current;
      candidate = *miss;
    }
  }

  DocId seek(DocId target) override {
    reach(as_scorer(left_), target);
    return align_doc_sets([&](auto visit) {
      if (!visit(as_scorer(left_)) || !visit(as_scorer(right_))) return;
      for (ScorerBox& other : others_) {
        if (!visit(*other)) return;
      }
    });
  }

  SeekExactResult seek_exact(DocId target) override {
    if (target > kLastPossibleDoc) return {true, target};
    SeekExactResult result = probe(as_scorer(left_), target);
    if (result.missed) return result;
    result = probe(as_scorer(right_), target);
    if (result.missed) return result;
    for (ScorerBox& other : others_) {
      result = other->seek_exact(target);
      if (result.missed) return result;
    }
    return {false, target};
  }

  DocId doc() const override { return as_scorer(left_).doc(); }

  std::uint32_t size_hint() const override {
    std::vector<std::uint32_t> hints;
    hints.reserve(others_.size() + 1);
    hints.push_back(as_scorer(right_).size_hint());
    for (const ScorerBox& other : others_) hints.push_back(other->size_hint());
    return intersection_size_estimate(as_scorer(left_).size_hint(), hints, num_docs_);
  }

  std::uint64_t cost() const override { return as_scorer(left_).cost(); }

  const EngineError* failure() const override {
    if (const EngineError* found = first_failure(left_, right_)) return found;
    return first_failure_in(others_);
  }

  Score score() override {
    Score rest = -0.0f;
    for (ScorerBox& other : others_) rest += other->score();
    return (as_scorer(left_).score() + as_scorer(right_).score()) + rest;
  }

 private:
  // The doc that the first of `others` to miss `current` proposes, or nothing when all hold it.
  std::optional<DocId> probe_others(DocId current) {
    for (ScorerBox& other : others_) {
      const SeekExactResult result = other->seek_exact(current);
      if (result.missed) return result.doc;
    }
    return std::nullopt;
  }

  Driver left_;
  Driver right_;
  std::vector<ScorerBox> others_;
  std::uint32_t num_docs_;
};

using IntersectionScorer = Intersection<ScorerBox>;
using TermIntersectionScorer = Intersection<TermScorer>;

// One scorer of the docs that all the scorers hold: an EmptyScorer for none or when they share no
// doc (unless one of them ended on damaged data, which the result then reports), the scorer
// itself for one, else an intersection over them ordered by cost (stable), with
// the term form when the two cheapest are term scorers. `num_docs` (the segment's live docs)
// feeds the size estimate only.
ScorerBox intersect_doc_sets(std::vector<ScorerBox> scorers, std::uint32_t num_docs);

// The scorer of a group of required clauses: their intersection when there are any; else an
// AllScorer over the segment when clauses matching every doc were removed from the group
// (`all_removed` above 0); else nothing, and the group counts as absent.
std::optional<ScorerBox> required_scorer(std::vector<ScorerBox> required, std::size_t all_removed,
                                         std::uint32_t max_doc, std::uint32_t num_docs);

}  // namespace orvalin

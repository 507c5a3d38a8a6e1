#pragma once
// FastFieldRangeWeight: the docs of a segment whose value in one fast field lies between two
// bounds, found by scanning the field's column instead of its term dictionary. The bounds are
// terms of the field; they are turned into the column's value space when a scorer opens. Every
// match scores the boost.
#include "engine/query/weight.h"
#include "engine/schema/bound.h"
#include "engine/schema/term.h"

namespace orvalin {

class FastFieldRangeWeight final : public Weight {
 public:
  // Both bounds, when not unbounded, are terms of the same field and type.
  FastFieldRangeWeight(Bound<Term> lower, Bound<Term> upper) : lower_(std::move(lower)), upper_(std::move(upper)) {}

  // A field without a column under the name gives an EmptyScorer. Errors: the invalid
  // arguments "Expected term with u64, i64, f64 or date, but got {term}", "Expected ip
  // address" and "unsupported value bytes type in json term value_bytes Json"; a dictionary
  // that cannot be read (I/O error); the column lookups' failures, unchanged. A term of
  // another type than its field, a facet field, a field beyond the schema and a JSON term
  // without its end of path are broken invariants.
  EngineResult<ScorerBox> scorer(const SegmentReader& reader, Score boost) const override;
  // The leaf "Const" valued at the score, or "Document #(d) does not match".
  EngineResult<Explanation> explain(const SegmentReader& reader, DocId doc) const override;

  const Bound<Term>& lower() const { return lower_; }
  const Bound<Term>& upper() const { return upper_; }

 private:
  Bound<Term> lower_;
  Bound<Term> upper_;
};

}  // namespace orvalin

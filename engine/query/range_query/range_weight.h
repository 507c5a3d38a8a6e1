#pragma once
// Choosing how a range over one field is answered: through the field's fast-field column when
// it has one (facet terms excepted), else through its term dictionary.
#include "engine/query/scoring_context.h"
#include "engine/query/weight.h"
#include "engine/schema/bound.h"
#include "engine/schema/term.h"

namespace orvalin {

// At least one bound is a term of the field; both name the same field. A JSON field without a
// column is the invalid argument "RangeQuery on JSON is only supported for fast fields
// currently"; a field beyond the schema is a broken invariant.
EngineResult<WeightBox> range_weight(const ScoringContext& context, const Bound<Term>& lower,
                                     const Bound<Term>& upper);

}  // namespace orvalin

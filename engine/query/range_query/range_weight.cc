/*
 * Chooses the weight from the schema and one bound's term, without touching a segment. The field
 * number is checked first, then the column path is tried, and only what it leaves over meets the
 * JSON refusal or goes to the dictionary path.
 */
#include "engine/query/range_query/range_weight.h"

#include <fmt/format.h>

#include <memory>

#include "engine/query/range_query/range_query_fastfield.h"
#include "engine/query/range_query/term_range_weight.h"
#include "engine/storage/invariant.h"

namespace orvalin {

EngineResult<WeightBox> range_weight(const ScoringContext& context, const Bound<Term>& lower,
                                     const Bound<Term>& upper) {
  const Term& term = lower.kind != BoundKind::Unbounded ? lower.value : upper.value;
  const Schema& schema = context.schema();
  // Must come before get_field_entry, which is asked only for fields the schema has.
  if (term.field() >= schema.num_fields()) {
    invariant_failed(fmt::format("field {} is beyond the schema's {} fields", term.field(), schema.num_fields()));
  }
  const FieldType& type = schema.get_field_entry(term.field()).field_type;
  if (field_is_fast(type) && term_type_code(term) != ValueType::Facet) {
    return std::make_unique<FastFieldRangeWeight>(lower, upper);
  }
  if (type.tag() == FieldTypeTag::JsonObject) {
    return engine_failure(InvalidArgument{"RangeQuery on JSON is only supported for fast fields currently"});
  }
  // The dictionary path takes the field separately, because its bounds are bare value bytes that
  // no longer name one.
  return std::make_unique<TermRangeWeight>(term.field(), term_bound_value_bytes(lower), term_bound_value_bytes(upper));
}

}  // namespace orvalin

#pragma once
// Query: what to find, independent of any index. It is compiled into a Weight for one search;
// a query is immutable and may be compiled any number of times, from several threads.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/index/searcher.h"
#include "engine/query/explanation.h"
#include "engine/query/function_ref.h"
#include "engine/query/kind_tag.h"
#include "engine/query/scorer.h"
#include "engine/query/scoring_context.h"
#include "engine/query/weight.h"
#include "engine/schema/term.h"
#include "engine/storage/engine_error.h"

namespace orvalin {

// Receives each term a query reads, with whether its positions are needed.
using TermVisitor = FunctionRef<void(const Term&, bool)>;

class Query;
using QueryBox = std::unique_ptr<Query>;

class Query {
 public:
  virtual ~Query() = default;

  // A deep copy.
  virtual QueryBox box_clone() const = 0;
  virtual KindTag kind_tag() const = 0;
  // Appends the query's debug text; false when it cannot be written (a term whose text cannot
  // be shown), in which case the sink holds an unfinished text.
  [[nodiscard]] virtual bool fmt(std::string& sink) const = 0;
  // Compiles the query.
  virtual EngineResult<WeightBox> weight(const ScoringContext& context) const = 0;
  // By default: compiles with scoring on (the searcher's statistics) and asks the weight about
  // the doc's segment. A segment ordinal outside the searcher is an invalid argument.
  virtual EngineResult<Explanation> explain(const Searcher& searcher, DocAddress address) const;
  // By default: compiles with scoring off and sums the weight's count over every segment.
  virtual EngineResult<std::uint64_t> count(const Searcher& searcher) const;
  // Visits every term the query reads.
  virtual void query_terms(TermVisitor visitor) const = 0;
};

// The query's debug text, or none when it cannot be written.
std::optional<std::string> query_debug_text(const Query& query);

}  // namespace orvalin

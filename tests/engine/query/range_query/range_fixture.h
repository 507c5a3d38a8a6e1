#pragma once
// Helpers of the range query tests: small kit indexes, a segment's fast-field file replaced by
// hand-made columns, and the docs a scorer walks.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/index/searcher.h"
#include "engine/query/scorer.h"
#include "engine/schema/schema.h"
#include "engine/schema/term.h"
#include "tools/engine_kit/columnar/reader/columnar_writer.h"
#include "tools/engine_kit/index/index_kit.h"

namespace orvalin::testing {

// An unbounded end of a range over terms (the term it carries is never read).
Bound<Term> open_end();

// Every doc from the scorer's current one to the end.
std::vector<DocId> walk(Scorer& scorer);

// Fields of the given types, fast or indexed as asked.
TextOptions fast_text();
TextOptions indexed_raw_text();
NumericOptions fast_number();

// The index of `input` with each segment's fast-field file made of `columns` instead.
EngineResult<Searcher> open_with_columns(const kit::IndexInput& input, std::vector<kit::ColumnInput> columns);

}  // namespace orvalin::testing

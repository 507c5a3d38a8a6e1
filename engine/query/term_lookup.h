#pragma once
// Finding one term in one field reader's dictionary.
#include <optional>

#include "engine/index/inverted_index_reader.h"
#include "engine/schema/term.h"
#include "engine/storage/engine_error.h"
#include "engine/termdict/term_info.h"

namespace orvalin {

// The term's TermInfo, looked up by its key bytes (the bytes after the type code); none when
// the dictionary does not hold it. A damaged dictionary is data corruption.
EngineResult<std::optional<TermInfo>> lookup_term_info(const InvertedIndexReader& reader, const Term& term);

}  // namespace orvalin

#pragma once
// The layout checks of a posting list, made once when it is opened so that reading it later
// cannot fail: every full block fits in the data and every tail VInt is whole and fits 32 bits.
#include <cstdint>

#include "engine/schema/field_options.h"
#include "engine/storage/io_error.h"
#include "engine/storage/owned_bytes.h"

namespace orvalin {

// Checks the full blocks described by `skip_data` (one entry per full block at the entry size
// of `option`) and the tail of `tail_docs` docs after them, with its term frequencies when
// `reads_tail_freqs` and bytes remain after the gaps.
IoResult<void> check_postings_blocks(const OwnedBytes& skip_data, RecordOption option, const OwnedBytes& data,
                                     std::uint32_t tail_docs, bool reads_tail_freqs);

}  // namespace orvalin

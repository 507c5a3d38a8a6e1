#pragma once
// Block-address values, the values of a version-2 block index:
//
//   n | s | n pairs (length_i, ordinal delta_i)      all LEB128
//
// Value i starts at s plus the lengths before it, ends its own length later, and its first
// ordinal is delta_0 + ... + delta_i. Sums wrap modulo 2^64.
#include <cstddef>
#include <vector>

#include "base/bytes/byte_reader.h"
#include "engine/sstable/block_address.h"

namespace orvalin {

// Decodes the value section at `pos` into `out` (replacing its contents) and moves `pos` past
// it. False when a number is cut or oversized.
bool read_block_address_values(tolvaran::Bytes payload, std::size_t& pos, std::vector<BlockAddress>& out);

}  // namespace orvalin

/*
 * Decodes FST nodes from raw bytes, working down from a node's state byte. read_fst_node checks
 * the address, widths and extent and fills an FstNode; find_fst_transition and read_fst_transition
 * then index the bytes through that node without repeating those checks, so they need a node that
 * was read successfully while its bytes are still alive. A lookup finds a transition's index by
 * input, reads it, and passes its target back to read_fst_node.
 */
#include "engine/termdict/fst_node.h"

#include "engine/termdict/fst_format.h"

namespace orvalin {
namespace {

constexpr const char* kAddressOutside = "FST node address lies outside the node bytes";
constexpr const char* kNodeOutside = "FST node extends below the node bytes";
constexpr const char* kBadWidth = "assertion failed: 1 <= nbytes && nbytes <= out.len() && nbytes <= buf.len()";
constexpr const char* kTargetOutside = "FST transition target lies before the FST bytes";

// Little-endian integer of `width` bytes (0 to 8) at `pos`; the caller has checked the range.
std::uint64_t unpack(const std::uint8_t* data, std::uint64_t pos, unsigned width) {
  // The lowest address holds the least significant byte: 34 12 with width 2 gives 0x1234. Width 0
  // gives 0, which is how an absent output reads.
  std::uint64_t value = 0;
  for (unsigned k = 0; k < width; ++k) value |= std::uint64_t{data[pos + k]} << (8 * k);
  return value;
}

// `at` - `amount`, when the result stays at or above the first node byte.
std::optional<std::uint64_t> step_down(std::uint64_t at, std::uint64_t amount) {
  // Comparing amount with at first keeps the unsigned subtraction from wrapping. From 20, a step
  // of 4 reaches 16 and is allowed; a step of 5 would enter the 16-byte header.
  if (amount > at || at - amount < kFstHeaderSize) return std::nullopt;
  return at - amount;
}

// Deltas count down from the node's start: start 96 and delta 10 give 86. Delta 0 is reserved for
// the empty final node, and a larger delta than start clears ok instead of wrapping. A nonzero
// delta thus leads strictly downwards, so a walk cannot loop.
std::uint64_t target_of(const FstNode& node, std::uint64_t delta, bool& ok) {
  if (delta == 0) return 0;
  ok = delta <= node.start;
  return ok ? node.start - delta : 0;
}

}  // namespace

DictResult<FstNode> read_fst_node(tolvaran::Bytes bytes, std::uint64_t version, std::uint64_t address) {
  FstNode node;
  node.bytes = bytes;
  node.version = version;
  node.address = address;
  if (address == 0) return node;  // the empty final node
  // Stored nodes lie between the header and the footer.
  if (bytes.size() < kFstMinSize || address < kFstHeaderSize || address >= bytes.size() - kFstFooterSize) {
    return dictionary_corruption(kAddressOutside);
  }
  const std::uint8_t* data = bytes.data();
  node.state = data[address];
  // A fresh FstNode is final, as suits address 0; a stored node is final only if its state byte
  // says so.
  node.is_final = false;
  const std::uint8_t low_bits = node.state & 0x3F;
  switch (node.state >> 6) {
    case kFstStateSingleNext:
    case kFstStateSingle: {
      node.kind = (node.state >> 6) == kFstStateSingleNext ? FstNodeKind::SingleNext : FstNodeKind::Single;
      node.ntrans = 1;
      std::uint64_t below = address;  // lowest byte read so far
      if (low_bits == 0) {
        const auto input_at = step_down(address, 1);
        if (!input_at) return dictionary_corruption(kNodeOutside);
        below = *input_at;
        node.single_input = data[below];
      } else {
        // Index 0 was handled above, so 1 to 63 map to positions 0 to 62, all within the table;
        // index 1 is 't'.
        node.single_input = static_cast<std::uint8_t>(kFstCommonInputs[low_bits - 1]);
      }
      // This kind has no pack-size byte, output or delta, so it ends at its state byte or at the
      // stored input.
      if (node.kind == FstNodeKind::SingleNext) {
        node.start = below;
        return node;
      }
      const auto pack_at = step_down(below, 1);
      if (!pack_at) return dictionary_corruption(kNodeOutside);
      node.pack_size = data[*pack_at];
      if (node.tsize() < 1 || node.tsize() > 8 || node.osize() > 8) return dictionary_corruption(kBadWidth);
      // With the pack-size byte at 99, a 1-byte delta and a 2-byte output, start is 96: the output
      // fills 96 and 97, the delta 98.
      const auto start = step_down(*pack_at, std::uint64_t{node.tsize()} + node.osize());
      if (!start) return dictionary_corruption(kNodeOutside);
      node.start = *start;
      return node;
    }
    default: {
      node.kind = FstNodeKind::Multi;
      node.is_final = (node.state >> 6) == kFstStateMultiFinal;
      std::uint64_t pack_at = address;
      if (low_bits == 0) {
        const auto count_at = step_down(address, 1);
        if (!count_at) return dictionary_corruption(kNodeOutside);
        const std::uint8_t count = data[*count_at];
        // A count of 1 fits in the state byte, so the value 1 in the separate byte is free to mean
        // 256, which a byte cannot hold. A count of 0 stays 0: a node without transitions.
        node.ntrans = count == 1 ? kFstMaxTransitions : count;
        pack_at = *count_at;
      } else {
        node.ntrans = low_bits;
      }
      const auto pack = step_down(pack_at, 1);
      if (!pack) return dictionary_corruption(kNodeOutside);
      node.pack_size = data[*pack];
      const unsigned tsize = node.tsize();
      const unsigned osize = node.osize();
      // A zero delta width is accepted only without transitions, since there is then no target to
      // read.
      if (tsize > 8 || osize > 8 || (node.ntrans > 0 && tsize == 0)) return dictionary_corruption(kBadWidth);
      std::uint64_t trans_end = *pack;
      if (version >= 2 && node.ntrans >= kFstIndexTableMinTransitions) {
        const auto table = step_down(trans_end, kFstIndexTableSize);
        if (!table) return dictionary_corruption(kNodeOutside);
        trans_end = *table;
      }
      node.trans_end = trans_end;
      // ntrans is at most 256 and each width at most 8, so this cannot overflow.
      const std::uint64_t span = node.ntrans * (1 + tsize + osize) + (node.is_final ? osize : 0);
      const auto start = step_down(trans_end, span);
      if (!start) return dictionary_corruption(kNodeOutside);
      node.start = *start;
      if (node.is_final && osize > 0) node.final_output = unpack(data, node.start, osize);
      return node;
    }
  }
}

std::optional<std::uint64_t> find_fst_transition(const FstNode& node, std::uint8_t input) {
  switch (node.kind) {
    case FstNodeKind::SingleNext:
    case FstNodeKind::Single:
      if (node.single_input == input) return 0;
      return std::nullopt;
    case FstNodeKind::Multi: {
      const std::uint8_t* data = node.bytes.data();
      if (node.version >= 2 && node.ntrans >= kFstIndexTableMinTransitions) {
        // The table begins at trans_end and has an entry for each byte value. An entry of ntrans
        // or more means no transition, which also keeps a damaged entry from being used as an
        // index.
        const std::uint64_t index = data[node.trans_end + input];
        if (index < node.ntrans) return index;
        return std::nullopt;
      }
      const std::uint64_t first = node.trans_end - node.ntrans;
      for (std::uint64_t at = node.trans_end; at > first; --at) {
        // Transition 0 has the highest input byte, so the scan runs downwards and a match at
        // trans_end - 1 returns 0. If an input were repeated, the lowest index would win.
        if (data[at - 1] == input) return node.trans_end - at;
      }
      return std::nullopt;
    }
    case FstNodeKind::Empty:
      return std::nullopt;
  }
  return std::nullopt;
}

DictResult<FstTransition> read_fst_transition(const FstNode& node, std::uint64_t i) {
  // Also turns away the empty node, whose count is 0, before its bytes are touched.
  if (i >= node.ntrans) return dictionary_corruption("assertion failed: i < node.ntrans");
  const std::uint8_t* data = node.bytes.data();
  FstTransition transition;
  bool ok = true;
  switch (node.kind) {
    case FstNodeKind::SingleNext:
      transition.input = node.single_input;
      // A start of 16 gives target 15, which read_fst_node refuses as lying in the header.
      transition.target = node.start - 1;  // the node stored just below; start >= 16
      return transition;
    case FstNodeKind::Single: {
      const std::uint64_t pack_at = node.start + node.osize() + node.tsize();
      transition.input = node.single_input;
      transition.output = unpack(data, node.start, node.osize());
      transition.target = target_of(node, unpack(data, pack_at - node.tsize(), node.tsize()), ok);
      break;
    }
    case FstNodeKind::Multi: {
      const std::uint64_t n = node.ntrans;
      const unsigned tsize = node.tsize();
      const unsigned osize = node.osize();
      transition.input = data[node.trans_end - 1 - i];
      // With trans_end 99, n 3, tsize 1 and osize 2, transition 1 has its output at 99 - 3 - 3 - 4
      // = 89 and its delta at 99 - 3 - 2 = 94. The offsets must match the span computed in
      // read_fst_node.
      if (osize > 0) transition.output = unpack(data, node.trans_end - n - n * tsize - (i + 1) * osize, osize);
      transition.target = target_of(node, unpack(data, node.trans_end - n - (i + 1) * tsize, tsize), ok);
      break;
    }
    case FstNodeKind::Empty:
      break;  // ntrans is 0: refused above
  }
  if (!ok) return dictionary_corruption(kTargetOutside);
  return transition;
}

// Decodes the whole node to get these two values, so a malformed node fails here as well; a node
// that is not final reports output 0.
DictResult<FstFinalState> unpack_fst_uint(std::uint64_t version, std::uint64_t address, tolvaran::Bytes bytes) {
  const auto node = read_fst_node(bytes, version, address);
  if (!node) return std::unexpected(node.error());
  return FstFinalState{node->is_final, node->final_output};
}

}  // namespace orvalin

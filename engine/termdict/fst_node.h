#pragma once
// Decoding FST nodes straight from the FST bytes. A node's address is the offset of its last
// byte (its state byte); the node is read backwards from there down to its start. Address 0
// stands for the empty final node, which is never stored.
#include <cstdint>
#include <cstring>
#include <optional>

#include "base/bytes/byte_reader.h"
#include "engine/termdict/dictionary_corruption.h"
#include "engine/termdict/fst_format.h"

namespace orvalin {

// The FST bytes and the two header numbers that node decoding needs.
struct FstView {
  tolvaran::Bytes bytes;
  std::uint64_t version = 0;
  std::uint64_t root_address = 0;
};

enum class FstNodeKind : std::uint8_t { SingleNext, Single, Multi, Empty };

// A decoded node: 64 bytes, every field written by each decode. Its transitions read alike
// whatever the kind: transition i has its input at inputs[-i], its output in the `osize`
// bytes at outputs - i * osize and its target delta in the `tsize` bytes at
// deltas - i * tsize. A single-transition node has only i = 0; for a SingleNext node the
// delta is a constant 1, whose target is the node stored just below.
struct FstNode {
  const std::uint8_t* data = nullptr;  // the FST bytes the node was decoded from
  const std::uint8_t* inputs = nullptr;
  const std::uint8_t* outputs = nullptr;
  const std::uint8_t* deltas = nullptr;
  std::uint64_t address = 0;
  std::uint64_t start = 0;  // S: the node's lowest byte
  std::uint64_t final_output = 0;
  std::uint16_t ntrans = 0;
  FstNodeKind kind = FstNodeKind::Empty;
  std::uint8_t tsize = 0;  // bytes per target delta
  std::uint8_t osize = 0;  // bytes per output
  bool is_final = true;
  bool has_index_table = false;  // Multi: inputs are found through the 256-byte table
};

static_assert(sizeof(FstNode) == 64);

struct FstTransition {
  std::uint8_t input = 0;
  std::uint64_t output = 0;
  std::uint64_t target = 0;
};

// Whether the node at `address` is final, and its final output.
struct FstFinalState {
  bool is_final = false;
  std::uint64_t final_output = 0;
};

// Decoding runs once per key byte of every lookup and walk step, so it is inline.
//
// read_fst_node: decodes the node at `address`. Every byte of the node must lie between the
// header and the footer, and its widths must be the format's; otherwise the read fails.
// find_fst_transition: the index of the node's transition for `input`, or none.
// read_fst_transition: transition `i` of the node. The target lies below the node, so every
// walk ends.
// unpack_fst_uint: whether the node at `address` is final, and its final output.
//
// A decoded node ends at least 16 bytes (the footer) before the end of the FST bytes, so an
// 8-byte load at any of its positions stays inside them: fields are read with one load and a
// mask, and the node's bounds are checked once, when it is decoded.

namespace fst_detail {

inline constexpr const char* kAddressOutside = "FST node address lies outside the node bytes";
inline constexpr const char* kNodeOutside = "FST node extends below the node bytes";
inline constexpr const char* kBadWidth = "assertion failed: 1 <= nbytes && nbytes <= out.len() && nbytes <= buf.len()";
inline constexpr const char* kTargetOutside = "FST transition target lies before the FST bytes";

inline constexpr std::uint64_t kWidthMask[9] = {
    0, 0xFF, 0xFFFF, 0xFF'FFFF, 0xFFFF'FFFF, 0xFF'FFFF'FFFF, 0xFFFF'FFFF'FFFF, 0xFF'FFFF'FFFF'FFFF, ~std::uint64_t{0}};

// The delta of a SingleNext transition (and the unused output of one), readable as 8 bytes.
inline constexpr std::uint8_t kDeltaOne[8] = {1, 0, 0, 0, 0, 0, 0, 0};

// The low `n` bytes (0 to 8) of `x`.
inline std::uint64_t low_bytes(std::uint64_t x, unsigned n) { return n == 0 ? 0 : (x << (64 - 8 * n)) >> (64 - 8 * n); }

// Little-endian integer of `width` bytes (0 to 8) at `p`, a position inside a decoded node.
inline std::uint64_t unpack(const std::uint8_t* p, unsigned width) { return tolvaran::load_u64_le(p) & kWidthMask[width]; }

// The index of the lowest position in [first, first + n) that holds `input`, counted from
// `first`, or n when none does. Eight bytes at a time: a node's inputs lie below its state
// byte, so the last load still ends inside the FST bytes.
inline std::uint64_t find_input_byte(const std::uint8_t* first, std::uint64_t n, std::uint8_t input) {
  constexpr std::uint64_t kOnes = 0x0101'0101'0101'0101;
  constexpr std::uint64_t kHighs = 0x8080'8080'8080'8080;
  const std::uint64_t pattern = kOnes * input;
  for (std::uint64_t at = 0; at < n; at += 8) {
    const std::uint64_t x = tolvaran::load_u64_le(first + at) ^ pattern;
    // The lowest flagged byte is exactly the lowest zero byte of x.
    const std::uint64_t zero = (x - kOnes) & ~x & kHighs;
    if (zero != 0) {
      const std::uint64_t found = at + static_cast<std::uint64_t>(__builtin_ctzll(zero)) / 8;
      return found < n ? found : n;
    }
  }
  return n;
}

// Transition `i` of a node laid out as FstNode describes it.
inline const char* decode_transition(const std::uint8_t* inputs, const std::uint8_t* outputs,
                                     const std::uint8_t* deltas, unsigned osize, unsigned tsize, std::uint64_t start,
                                     std::uint64_t i, FstTransition& transition) {
  transition.input = *(inputs - i);
  transition.output = unpack(outputs - i * osize, osize);
  const std::uint64_t delta = unpack(deltas - i * tsize, tsize);
  if (delta > start) [[unlikely]] return kTargetOutside;
  transition.target = delta == 0 ? 0 : start - delta;
  return nullptr;
}

// A single-transition node (SingleNext or Single), as decode_fst_single reads it.
struct FstSingleNode {
  const std::uint8_t* input = nullptr;
  const std::uint8_t* outputs = nullptr;
  const std::uint8_t* deltas = nullptr;
  std::uint64_t start = 0;
  // The transition's output and target delta, as read_fst_single_values reads them. Widths as
  // full words: a walk that keeps the node on its stack reads back what it stored at the same
  // width.
  std::uint64_t output = 0;
  std::uint64_t delta = 0;
  unsigned tsize = 0;
  unsigned osize = 0;
  unsigned head = 0;  // bytes below the state byte down to the pack-size byte
  bool next_kind = false;
};

// Decodes the single-transition node at `address`, whose state byte and the seven bytes below
// it are `top` (one 8-byte load ending at the state byte, its top two bits 1x); the address is
// known to lie between the header and the footer. Both kinds decode along one path, selected
// rather than branched on: a walk meets them in no order a predictor could learn. A SingleNext
// node reads as a Single node whose pack-size byte says a 1-byte delta and no output, with the
// delta 1 of kDeltaOne. The error text, or null.
inline const char* decode_fst_single(const std::uint8_t* data, std::uint64_t address, std::uint64_t top,
                                     FstSingleNode& single) {
  using namespace fst_detail;
  const auto below = [top](std::uint64_t k) { return static_cast<std::uint8_t>(top >> (56 - 8 * k)); };
  const std::uint8_t state = below(0);
  const std::uint8_t low_bits = state & 0x3F;
  // Bytes below the state byte that still belong to the node area, and how many are used.
  const std::uint64_t room = address - kFstHeaderSize;
  std::uint64_t used = 0;
  const bool next_kind = (state >> 6) == kFstStateSingleNext;
  if (low_bits == 0) {
    if (room < 1) return kNodeOutside;
    used = 1;
    single.input = data + address - 1;
  } else {
    single.input = &kFstCommonInputBytes[low_bits];
  }
  const std::uint64_t pack_bytes = next_kind ? 0 : 1;
  if (room < used + pack_bytes) return kNodeOutside;
  const std::uint8_t pack_size = next_kind ? std::uint8_t{0x10} : below(used + 1);
  used += pack_bytes;
  const unsigned tsize = pack_size >> 4;
  const unsigned osize = pack_size & 0x0F;
  if (tsize < 1 || tsize > 8 || osize > 8) return kBadWidth;
  const std::uint64_t head = used;
  used += next_kind ? 0 : tsize + osize;
  if (room < used) return kNodeOutside;
  single.tsize = tsize;
  single.osize = osize;
  single.head = static_cast<unsigned>(head);
  single.next_kind = next_kind;
  single.start = address - used;
  single.outputs = next_kind ? kDeltaOne : data + single.start;
  single.deltas = next_kind ? kDeltaOne : data + single.start + osize;
  return nullptr;
}

// The transition's target delta and output of a node read by decode_fst_single from `top`.
// Their bytes lie just below the pack-size byte: when all of them are in `top` they are taken
// from it, so that a walk's next node address waits for no second load.
inline void read_fst_single_values(std::uint64_t top, FstSingleNode& single) {
  if (single.next_kind) {
    single.delta = 1;
    single.output = 0;
    return;
  }
  const unsigned head = single.head;
  const unsigned tsize = single.tsize;
  const unsigned osize = single.osize;
  if (head + tsize + osize <= 7) {
    single.delta = (top << (8 * (head + 1))) >> (64 - 8 * tsize);
    single.output = low_bytes(top >> (8 * (7 - head - tsize - osize)), osize);
  } else {
    single.delta = unpack(single.deltas, tsize);
    single.output = unpack(single.outputs, osize);
  }
}

// Whether `address` may hold a stored node: between the header and the footer of `bytes`.
inline bool fst_node_address_inside(tolvaran::Bytes bytes, std::uint64_t address) {
  return bytes.size() >= kFstMinSize && address >= kFstHeaderSize && address < bytes.size() - kFstFooterSize;
}

}  // namespace fst_detail

// decode_fst_node: read_fst_node into a node the caller holds (a walk's own stack entry), so
// that nothing is copied; the error text, or null.
inline const char* decode_fst_node(FstNode& node, tolvaran::Bytes bytes, std::uint64_t version,
                                   std::uint64_t address) {
  using namespace fst_detail;
  const std::uint8_t* data = bytes.data();
  node.data = data;
  node.address = address;
  node.final_output = 0;
  node.has_index_table = false;
  node.inputs = kDeltaOne;
  node.outputs = kDeltaOne;
  node.deltas = kDeltaOne;
  node.tsize = 0;
  node.osize = 0;
  if (address == 0) {  // the empty final node
    node.start = 0;
    node.ntrans = 0;
    node.kind = FstNodeKind::Empty;
    node.is_final = true;
    return nullptr;
  }
  if (!fst_node_address_inside(bytes, address)) return kAddressOutside;
  // Bytes below the state byte that still belong to the node area, and how many are used.
  const std::uint64_t room = address - kFstHeaderSize;
  std::uint64_t used = 0;
  // The state byte and the seven bytes below it in one load (address >= 16, so it starts
  // inside the header at worst): the count and pack-size bytes come from it without waiting
  // for further loads. A byte is used only once the room check says it belongs to the node.
  const std::uint64_t top = tolvaran::load_u64_le(data + address - 7);
  const auto below = [top](std::uint64_t k) { return static_cast<std::uint8_t>(top >> (56 - 8 * k)); };
  const std::uint8_t state = below(0);
  node.is_final = false;
  const std::uint8_t low_bits = state & 0x3F;
  switch (state >> 6) {
    case kFstStateSingleNext:
    case kFstStateSingle: {
      FstSingleNode single;
      if (const char* error = decode_fst_single(data, address, top, single)) return error;
      node.kind = (state >> 6) == kFstStateSingleNext ? FstNodeKind::SingleNext : FstNodeKind::Single;
      node.ntrans = 1;
      node.inputs = single.input;
      node.tsize = static_cast<std::uint8_t>(single.tsize);
      node.osize = static_cast<std::uint8_t>(single.osize);
      node.start = single.start;
      node.outputs = single.outputs;
      node.deltas = single.deltas;
      return nullptr;
    }
    default: {
      node.kind = FstNodeKind::Multi;
      node.is_final = (state >> 6) == kFstStateMultiFinal;
      std::uint64_t n = low_bits;
      if (low_bits == 0) {
        if (room < 1) return kNodeOutside;
        used = 1;
        const std::uint8_t count = below(1);
        n = count == 1 ? kFstMaxTransitions : count;
      }
      node.ntrans = static_cast<std::uint16_t>(n);
      if (room < used + 1) return kNodeOutside;
      used += 1;
      const std::uint8_t pack_size = below(used);
      const unsigned tsize = pack_size >> 4;
      const unsigned osize = pack_size & 0x0F;
      if (tsize > 8 || osize > 8 || (n > 0 && tsize == 0)) return kBadWidth;
      if (version >= 2 && n >= kFstIndexTableMinTransitions) {
        if (room < used + kFstIndexTableSize) return kNodeOutside;
        used += kFstIndexTableSize;
        node.has_index_table = true;
      }
      const std::uint64_t trans_end = address - used;  // T
      // n is at most 256 and each width at most 8, so this cannot overflow.
      used += n * (1 + tsize + osize) + (node.is_final ? osize : 0);
      if (room < used) return kNodeOutside;
      node.tsize = static_cast<std::uint8_t>(tsize);
      node.osize = static_cast<std::uint8_t>(osize);
      node.start = address - used;
      // From T down: n inputs, n deltas, n outputs, then the final output at S.
      node.inputs = data + trans_end - 1;
      node.deltas = data + (trans_end - n - tsize);
      node.outputs = data + (trans_end - n - n * tsize - osize);
      if (node.is_final) node.final_output = unpack(data + node.start, osize);
      return nullptr;
    }
  }
}

inline DictResult<FstNode> read_fst_node(tolvaran::Bytes bytes, std::uint64_t version, std::uint64_t address) {
  FstNode node;
  if (const char* error = decode_fst_node(node, bytes, version, address)) return dictionary_corruption(error);
  return node;
}

inline std::optional<std::uint64_t> find_fst_transition(const FstNode& node, std::uint8_t input) {
  switch (node.kind) {
    case FstNodeKind::SingleNext:
    case FstNodeKind::Single:
      if (node.inputs[0] == input) return 0;
      return std::nullopt;
    case FstNodeKind::Multi: {
      const std::uint8_t* inputs_end = node.inputs + 1;  // T; the index table starts there
      if (node.has_index_table) {
        const std::uint64_t index = inputs_end[input];
        if (index < node.ntrans) return index;
        return std::nullopt;
      }
      // Inputs are stored from transition n - 1 up to transition 0; the lowest match counts.
      const std::uint64_t n = node.ntrans;
      const std::uint64_t found = fst_detail::find_input_byte(inputs_end - n, n, input);
      if (found == n) return std::nullopt;
      return n - 1 - found;
    }
    case FstNodeKind::Empty:
      return std::nullopt;
  }
  return std::nullopt;
}

// The same reads for every kind, so that a walk does not branch on the kind of each node.
// decode_fst_transition: transition `i` (below the node's count, which the caller has checked)
// into a transition the caller holds, so that a walk keeps its fields in registers; the error
// text, or null.
inline const char* decode_fst_transition(const FstNode& node, std::uint64_t i, FstTransition& transition) {
  return fst_detail::decode_transition(node.inputs, node.outputs, node.deltas, node.osize, node.tsize, node.start, i,
                                       transition);
}

// The transition of a single-transition node read by decode_fst_single.
inline const char* decode_fst_single_transition(const fst_detail::FstSingleNode& single, FstTransition& transition) {
  transition.input = *single.input;
  transition.output = single.output;
  if (single.delta > single.start) [[unlikely]] return fst_detail::kTargetOutside;
  transition.target = single.delta == 0 ? 0 : single.start - single.delta;
  return nullptr;
}

inline DictResult<FstTransition> read_fst_transition(const FstNode& node, std::uint64_t i) {
  if (i >= node.ntrans) return dictionary_corruption("assertion failed: i < node.ntrans");
  FstTransition transition;
  if (const char* error = decode_fst_transition(node, i, transition)) return dictionary_corruption(error);
  return transition;
}

inline DictResult<FstFinalState> unpack_fst_uint(std::uint64_t version, std::uint64_t address, tolvaran::Bytes bytes) {
  const auto node = read_fst_node(bytes, version, address);
  if (!node) return std::unexpected(node.error());
  return FstFinalState{node->is_final, node->final_output};
}

}  // namespace orvalin

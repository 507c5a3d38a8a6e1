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

// 64 bytes, so that the states of a walk stay small.
struct FstNode {
  tolvaran::Bytes bytes;
  std::uint64_t address = 0;
  std::uint64_t start = 0;  // S: the node's lowest byte
  std::uint64_t ntrans = 0;
  std::uint64_t final_output = 0;
  FstNodeKind kind = FstNodeKind::Empty;
  std::uint8_t version = 0;  // 1 or 2; larger versions are kept as 255
  std::uint8_t state = 0;
  std::uint8_t pack_size = 0;
  bool is_final = true;
  // Single and SingleNext: the one input byte. Multi: T, the end of the input bytes.
  std::uint8_t single_input = 0;
  std::uint64_t trans_end = 0;

  std::uint8_t tsize() const { return pack_size >> 4; }
  std::uint8_t osize() const { return pack_size & 0x0F; }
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

namespace fst_detail {

inline constexpr const char* kAddressOutside = "FST node address lies outside the node bytes";
inline constexpr const char* kNodeOutside = "FST node extends below the node bytes";
inline constexpr const char* kBadWidth = "assertion failed: 1 <= nbytes && nbytes <= out.len() && nbytes <= buf.len()";
inline constexpr const char* kTargetOutside = "FST transition target lies before the FST bytes";

// Little-endian integer of `width` bytes (0 to 8) at `pos`; the caller has checked the range.
inline std::uint64_t unpack(tolvaran::Bytes bytes, std::uint64_t pos, unsigned width) {
  if (width == 0) return 0;
  if (pos + 8 <= bytes.size()) {  // one load where the bytes allow it
    const std::uint64_t word = tolvaran::load_u64_le(bytes.data() + pos);
    return width >= 8 ? word : word & ((std::uint64_t{1} << (8 * width)) - 1);
  }
  std::uint64_t value = 0;
  for (unsigned k = 0; k < width; ++k) value |= std::uint64_t{bytes[pos + k]} << (8 * k);
  return value;
}

// `at` - `amount`, when the result stays at or above the first node byte.
inline std::optional<std::uint64_t> step_down(std::uint64_t at, std::uint64_t amount) {
  if (amount > at || at - amount < kFstHeaderSize) return std::nullopt;
  return at - amount;
}

inline std::uint64_t target_of(const FstNode& node, std::uint64_t delta, bool& ok) {
  if (delta == 0) return 0;
  ok = delta <= node.start;
  return ok ? node.start - delta : 0;
}

}  // namespace fst_detail

// decode_fst_node: read_fst_node into a node the caller holds (a walk's own stack entry), so
// that nothing is copied; the error text, or null.
inline const char* decode_fst_node(FstNode& node, tolvaran::Bytes bytes, std::uint64_t version,
                                   std::uint64_t address) {
  using namespace fst_detail;
  node = FstNode{};
  node.bytes = bytes;
  node.version = static_cast<std::uint8_t>(version > 255 ? 255 : version);
  node.address = address;
  if (address == 0) return nullptr;  // the empty final node
  // Stored nodes lie between the header and the footer.
  if (bytes.size() < kFstMinSize || address < kFstHeaderSize || address >= bytes.size() - kFstFooterSize) {
    return kAddressOutside;
  }
  const std::uint8_t* data = bytes.data();
  node.state = data[address];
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
        if (!input_at) return kNodeOutside;
        below = *input_at;
        node.single_input = data[below];
      } else {
        node.single_input = static_cast<std::uint8_t>(kFstCommonInputs[low_bits - 1]);
      }
      if (node.kind == FstNodeKind::SingleNext) {
        node.start = below;
        return nullptr;
      }
      const auto pack_at = step_down(below, 1);
      if (!pack_at) return kNodeOutside;
      node.pack_size = data[*pack_at];
      if (node.tsize() < 1 || node.tsize() > 8 || node.osize() > 8) return kBadWidth;
      const auto start = step_down(*pack_at, std::uint64_t{node.tsize()} + node.osize());
      if (!start) return kNodeOutside;
      node.start = *start;
      return nullptr;
    }
    default: {
      node.kind = FstNodeKind::Multi;
      node.is_final = (node.state >> 6) == kFstStateMultiFinal;
      std::uint64_t pack_at = address;
      if (low_bits == 0) {
        const auto count_at = step_down(address, 1);
        if (!count_at) return kNodeOutside;
        const std::uint8_t count = data[*count_at];
        node.ntrans = count == 1 ? kFstMaxTransitions : count;
        pack_at = *count_at;
      } else {
        node.ntrans = low_bits;
      }
      const auto pack = step_down(pack_at, 1);
      if (!pack) return kNodeOutside;
      node.pack_size = data[*pack];
      const unsigned tsize = node.tsize();
      const unsigned osize = node.osize();
      if (tsize > 8 || osize > 8 || (node.ntrans > 0 && tsize == 0)) return kBadWidth;
      std::uint64_t trans_end = *pack;
      if (version >= 2 && node.ntrans >= kFstIndexTableMinTransitions) {
        const auto table = step_down(trans_end, kFstIndexTableSize);
        if (!table) return kNodeOutside;
        trans_end = *table;
      }
      node.trans_end = trans_end;
      // ntrans is at most 256 and each width at most 8, so this cannot overflow.
      const std::uint64_t span = node.ntrans * (1 + tsize + osize) + (node.is_final ? osize : 0);
      const auto start = step_down(trans_end, span);
      if (!start) return kNodeOutside;
      node.start = *start;
      if (node.is_final && osize > 0) node.final_output = unpack(bytes, node.start, osize);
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
      if (node.single_input == input) return 0;
      return std::nullopt;
    case FstNodeKind::Multi: {
      const std::uint8_t* data = node.bytes.data();
      if (node.version >= 2 && node.ntrans >= kFstIndexTableMinTransitions) {
        const std::uint64_t index = data[node.trans_end + input];
        if (index < node.ntrans) return index;
        return std::nullopt;
      }
      // Inputs are distinct, stored from transition n - 1 up to transition 0.
      const std::uint8_t* first = data + (node.trans_end - node.ntrans);
      const void* match = std::memchr(first, input, node.ntrans);
      if (match == nullptr) return std::nullopt;
      return node.trans_end - 1 - static_cast<std::uint64_t>(static_cast<const std::uint8_t*>(match) - data);
    }
    case FstNodeKind::Empty:
      return std::nullopt;
  }
  return std::nullopt;
}

inline DictResult<FstTransition> read_fst_transition(const FstNode& node, std::uint64_t i) {
  using namespace fst_detail;
  if (i >= node.ntrans) return dictionary_corruption("assertion failed: i < node.ntrans");
  const std::uint8_t* data = node.bytes.data();
  FstTransition transition;
  bool ok = true;
  switch (node.kind) {
    case FstNodeKind::SingleNext:
      transition.input = node.single_input;
      transition.target = node.start - 1;  // the node stored just below; start >= 16
      return transition;
    case FstNodeKind::Single: {
      const std::uint64_t pack_at = node.start + node.osize() + node.tsize();
      transition.input = node.single_input;
      transition.output = unpack(node.bytes, node.start, node.osize());
      transition.target = target_of(node, unpack(node.bytes, pack_at - node.tsize(), node.tsize()), ok);
      break;
    }
    case FstNodeKind::Multi: {
      const std::uint64_t n = node.ntrans;
      const unsigned tsize = node.tsize();
      const unsigned osize = node.osize();
      transition.input = data[node.trans_end - 1 - i];
      if (osize > 0) transition.output = unpack(node.bytes, node.trans_end - n - n * tsize - (i + 1) * osize, osize);
      transition.target = target_of(node, unpack(node.bytes, node.trans_end - n - (i + 1) * tsize, tsize), ok);
      break;
    }
    case FstNodeKind::Empty:
      break;  // ntrans is 0: refused above
  }
  if (!ok) return dictionary_corruption(kTargetOutside);
  return transition;
}

// Asks the processor to fetch the state bytes of a node's later targets while the walk is
// still below its first transition: in a walk these loads would otherwise wait one after
// another. Only a hint: nothing is read, and addresses outside the node bytes are skipped.
inline void prefetch_fst_targets(const FstNode& node) {
  if (node.kind != FstNodeKind::Multi) return;
  constexpr std::uint64_t kMaxPrefetched = 16;
  const unsigned tsize = node.tsize();
  const std::uint64_t n = node.ntrans;
  const std::uint64_t last = n < kMaxPrefetched ? n : kMaxPrefetched;
  for (std::uint64_t i = 1; i < last; ++i) {
    const std::uint64_t delta = fst_detail::unpack(node.bytes, node.trans_end - n - (i + 1) * tsize, tsize);
    if (delta != 0 && delta <= node.start) __builtin_prefetch(node.bytes.data() + (node.start - delta));
  }
}

inline DictResult<FstFinalState> unpack_fst_uint(std::uint64_t version, std::uint64_t address, tolvaran::Bytes bytes) {
  const auto node = read_fst_node(bytes, version, address);
  if (!node) return std::unexpected(node.error());
  return FstFinalState{node->is_final, node->final_output};
}

}  // namespace orvalin

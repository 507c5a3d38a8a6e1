#pragma once
// Decoding FST nodes straight from the FST bytes. A node's address is the offset of its last
// byte (its state byte); the node is read backwards from there down to its start. Address 0
// stands for the empty final node, which is never stored.
#include <cstdint>
#include <optional>

#include "base/bytes/byte_reader.h"
#include "engine/termdict/dictionary_corruption.h"

namespace orvalin {

// The FST bytes and the two header numbers that node decoding needs.
struct FstView {
  tolvaran::Bytes bytes;
  std::uint64_t version = 0;
  std::uint64_t root_address = 0;
};

enum class FstNodeKind : std::uint8_t { SingleNext, Single, Multi, Empty };

struct FstNode {
  tolvaran::Bytes bytes;
  std::uint64_t version = 0;
  std::uint64_t address = 0;
  std::uint64_t start = 0;  // S: the node's lowest byte
  std::uint64_t ntrans = 0;
  std::uint64_t final_output = 0;
  FstNodeKind kind = FstNodeKind::Empty;
  std::uint8_t state = 0;
  std::uint8_t pack_size = 0;
  bool is_final = true;
  // Single and SingleNext: the one input byte. Multi: T, the end of the input bytes.
  std::uint8_t single_input = 0;
  std::uint64_t trans_end = 0;

  std::uint8_t tsize() const { return pack_size >> 4; }
  std::uint8_t osize() const { return pack_size & 0x0F; }
};

struct FstTransition {
  std::uint8_t input = 0;
  std::uint64_t output = 0;
  std::uint64_t target = 0;
};

// Decodes the node at `address`. Every byte of the node must lie between the header and the
// footer, and its widths must be the format's; otherwise the read fails.
DictResult<FstNode> read_fst_node(tolvaran::Bytes bytes, std::uint64_t version, std::uint64_t address);

// The index of the node's transition for `input`, or none.
std::optional<std::uint64_t> find_fst_transition(const FstNode& node, std::uint8_t input);

// Transition `i` of the node. The target lies below the node, so every walk ends.
DictResult<FstTransition> read_fst_transition(const FstNode& node, std::uint64_t i);

// Whether the node at `address` is final, and its final output.
struct FstFinalState {
  bool is_final = false;
  std::uint64_t final_output = 0;
};
DictResult<FstFinalState> unpack_fst_uint(std::uint64_t version, std::uint64_t address, tolvaran::Bytes bytes);

}  // namespace orvalin

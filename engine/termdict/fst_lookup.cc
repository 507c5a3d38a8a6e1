#include "engine/termdict/fst_lookup.h"

namespace orvalin {

DictResult<FstLookup> lookup_fst_key(const FstView& fst, tolvaran::Bytes key) {
  // One node, decoded in place at every key byte: a lookup copies and allocates nothing.
  FstNode node;
  if (const char* error = decode_fst_node(node, fst.bytes, fst.version, fst.root_address)) {
    return dictionary_corruption(error);
  }
  std::uint64_t sum = 0;  // outputs add modulo 2^64, also over damaged bytes
  for (const std::uint8_t byte : key) {
    const auto index = find_fst_transition(node, byte);
    if (!index) return FstLookup{};
    const auto transition = read_fst_transition(node, *index);
    if (!transition) return std::unexpected(transition.error());
    sum += transition->output;
    if (const char* error = decode_fst_node(node, fst.bytes, fst.version, transition->target)) {
      return dictionary_corruption(error);
    }
  }
  if (!node.is_final) return FstLookup{};
  return FstLookup{true, sum + node.final_output};
}

}  // namespace orvalin

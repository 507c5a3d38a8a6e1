#include "engine/termdict/fst_lookup.h"

namespace orvalin {

DictResult<FstLookup> lookup_fst_key(const FstView& fst, tolvaran::Bytes key) {
  auto node = read_fst_node(fst.bytes, fst.version, fst.root_address);
  if (!node) return std::unexpected(node.error());
  std::uint64_t sum = 0;  // outputs add modulo 2^64, also over damaged bytes
  for (const std::uint8_t byte : key) {
    const auto index = find_fst_transition(*node, byte);
    if (!index) return FstLookup{};
    const auto transition = read_fst_transition(*node, *index);
    if (!transition) return std::unexpected(transition.error());
    sum += transition->output;
    node = read_fst_node(fst.bytes, fst.version, transition->target);
    if (!node) return std::unexpected(node.error());
  }
  if (!node->is_final) return FstLookup{};
  return FstLookup{true, sum + node->final_output};
}

}  // namespace orvalin

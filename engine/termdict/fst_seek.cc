#include "engine/termdict/fst_seek.h"

#include "engine/termdict/fst_stream.h"

namespace orvalin {
namespace {

// Where the walk goes on when the key's own path leads only to smaller keys: the deepest node
// on the path with a transition above the key's byte there. The node is decoded again from
// its address when needed (it decoded once already, so it does again).
struct Fallback {
  std::uint64_t address = 0;
  std::uint64_t index = 0;
  std::uint64_t sum = 0;
  bool set = false;
};

enum class Walk : std::uint8_t { Found, NoKey, Unusual };

// Follows transition `index` of `node` and then first transitions down to the first final
// node: the smallest key below that transition. Unusual on damaged bytes and on a node that
// is neither final nor has a transition, which only a walk with backtracking settles. Each
// node is decoded in place over the one before.
Walk smallest_below(const FstView& fst, FstNode& node, std::uint64_t index, std::uint64_t& sum) {
  for (;;) {
    if (index >= node.ntrans) return Walk::Unusual;
    const auto transition = read_fst_transition(node, index);
    if (!transition) return Walk::Unusual;
    if (decode_fst_node(node, fst.bytes, fst.version, transition->target) != nullptr) return Walk::Unusual;
    sum += transition->output;
    if (node.is_final) {
      sum += node.final_output;
      return Walk::Found;
    }
    index = 0;
  }
}

Walk walk_lower_bound(const FstView& fst, tolvaran::Bytes key, std::uint64_t& result) {
  FstNode node;
  if (decode_fst_node(node, fst.bytes, fst.version, fst.root_address) != nullptr) return Walk::Unusual;
  std::uint64_t sum = 0;
  Fallback fallback;
  const auto fall_back = [&]() {
    if (!fallback.set) return Walk::NoKey;
    if (decode_fst_node(node, fst.bytes, fst.version, fallback.address) != nullptr) return Walk::Unusual;
    result = fallback.sum;
    return smallest_below(fst, node, fallback.index, result);
  };
  if (key.empty() && node.is_final) {
    result = node.final_output;
    return Walk::Found;
  }
  for (const std::uint8_t byte : key) {
    const auto index = find_fst_transition(node, byte);
    if (!index) {
      // The first transition above the byte, read in order as a walk would.
      std::uint64_t next = 0;
      for (; next < node.ntrans; ++next) {
        const auto transition = read_fst_transition(node, next);
        if (!transition) return Walk::Unusual;
        if (transition->input > byte) break;
      }
      if (next < node.ntrans) {
        result = sum;
        return smallest_below(fst, node, next, result);
      }
      return fall_back();
    }
    const auto transition = read_fst_transition(node, *index);
    if (!transition) return Walk::Unusual;
    const std::uint64_t address = node.address;
    const bool more_above = *index + 1 < node.ntrans;
    if (decode_fst_node(node, fst.bytes, fst.version, transition->target) != nullptr) return Walk::Unusual;
    if (more_above) fallback = {address, *index + 1, sum, true};
    sum += transition->output;
  }
  if (!key.empty() && node.is_final) {
    result = sum + node.final_output;
    return Walk::Found;
  }
  if (node.ntrans > 0) {
    result = sum;
    return smallest_below(fst, node, 0, result);
  }
  return fall_back();
}

}  // namespace

DictResult<std::optional<std::uint64_t>> seek_fst_lower_bound(const FstView& fst, tolvaran::Bytes key) {
  std::uint64_t output = 0;
  switch (walk_lower_bound(fst, key, output)) {
    case Walk::Found:
      return output;
    case Walk::NoKey:
      return std::nullopt;
    case Walk::Unusual:
      break;
  }
  // Damaged bytes or a dead end: the full walk gives the answer or the error.
  return seek_fst_stream(fst, key);
}

}  // namespace orvalin

/*
 * Builds the FST incrementally, keeping on a stack the nodes along the most recent key, with the
 * root at index 0. Each insert follows the prefix shared with the previous key, compiles the nodes
 * below it and pushes new ones for the remaining bytes. Sorted input makes this sound, because no
 * later key can reach a node that has been compiled. finish compiles what is left and hands the
 * root to the builder.
 */
#include "tools/engine_kit/termdict/fst_key_compiler.h"

#include <algorithm>

namespace orvalin::kit {

FstKeyCompiler::FstKeyCompiler(std::uint64_t version) : builder_(version), stack_(1) {}

void FstKeyCompiler::add_output_prefix(Unfinished& unfinished, std::uint64_t prefix) {
  if (unfinished.node.is_final) unfinished.node.final_output += prefix;
  for (auto& t : unfinished.node.transitions) t.output += prefix;
  if (unfinished.last) unfinished.last->output += prefix;
}

// Compiles every unfinished node deeper than `depth` and hangs each on its parent.
std::expected<void, std::string> FstKeyCompiler::freeze_below(std::size_t depth) {
  // Deepest nodes go first, because a parent's transition needs the address its child was compiled
  // to.
  while (stack_.size() > depth + 1) {
    Unfinished child = std::move(stack_.back());
    stack_.pop_back();
    const auto address = builder_.compile_fst_node(child.node);
    if (!address) return std::unexpected(address.error());
    Unfinished& parent = stack_.back();
    parent.node.transitions.push_back({parent.last->input, parent.last->output, *address});
    parent.last.reset();
  }
  return {};
}

std::expected<void, std::string> FstKeyCompiler::insert(const std::vector<std::uint8_t>& key, std::uint64_t output) {
  if (previous_ && !std::lexicographical_compare(previous_->begin(), previous_->end(), key.begin(), key.end())) {
    return std::unexpected("keys must be inserted in strictly increasing byte order");
  }
  previous_ = key;
  ++key_count_;
  if (key.empty()) {  // only ever the first key
    stack_[0].node.is_final = true;
    stack_[0].node.final_output = output;
    return {};
  }
  // Walk the shared prefix, leaving on each transition the part of the output that every key
  // below it shares and pushing the rest further down.
  std::size_t depth = 0;
  while (depth < key.size() && depth + 1 < stack_.size() && stack_[depth].last->input == key[depth]) {
    Pending& last = *stack_[depth].last;
    // With "ab" at 5 and then "ac" at 3, the "a" transition keeps 3, the remaining 2 moves down to
    // "b", and "c" gets 0. The sums along both paths stay 5 and 3.
    const std::uint64_t common = std::min(last.output, output);
    const std::uint64_t rest = last.output - common;
    last.output = common;
    output -= common;
    if (rest != 0) add_output_prefix(stack_[depth + 1], rest);
    ++depth;
  }
  if (const auto frozen = freeze_below(depth); !frozen) return frozen;
  for (std::size_t i = depth; i < key.size(); ++i) {
    stack_.back().last = Pending{key[i], 0};
    stack_.emplace_back();
  }
  stack_.back().node.is_final = true;
  // A key greater than the previous one can't be its prefix, so at least one byte remained and
  // this transition was just created.
  stack_[depth].last->output = output;
  return {};
}

std::expected<std::vector<std::uint8_t>, std::string> FstKeyCompiler::finish() {
  if (const auto frozen = freeze_below(0); !frozen) return std::unexpected(frozen.error());
  return builder_.finish(stack_[0].node, key_count_);
}

std::expected<std::vector<std::uint8_t>, std::string> build_fst(const std::vector<FstEntry>& entries,
                                                                std::uint64_t version) {
  FstKeyCompiler compiler(version);
  for (const auto& entry : entries) {
    if (const auto inserted = compiler.insert(entry.key, entry.output); !inserted) {
      return std::unexpected(inserted.error());
    }
  }
  return compiler.finish();
}

}  // namespace orvalin::kit

#include "engine/termdict/fst_stream.h"

#include <algorithm>
#include <cstring>

namespace orvalin {
namespace {

// Enough for the keys of most dictionaries, so that a walk rarely grows its stack.
constexpr std::size_t kReservedDepth = 24;

// Byte order: unsigned bytes over the common length, then the shorter key first.
int compare_keys(tolvaran::Bytes a, tolvaran::Bytes b) {
  const std::size_t common = std::min(a.size(), b.size());
  if (common > 0) {
    const int c = std::memcmp(a.data(), b.data(), common);
    if (c != 0) return c;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// The same answer as comparing the key with the upper bound, from `match`, the number of their
// leading bytes known equal: the key either is a prefix of the bound (or equal to it), or
// differs from it at byte `match`.
bool key_exceeds_bound(FstBound::Kind kind, tolvaran::Bytes key, tolvaran::Bytes bound, std::size_t match) {
  if (kind == FstBound::Kind::Unbounded) return false;
  int order;  // of the key against the bound
  if (match == key.size()) {
    order = key.size() == bound.size() ? 0 : -1;
  } else if (match == bound.size()) {
    order = 1;  // the bound is a proper prefix of the key
  } else {
    order = key[match] < bound[match] ? -1 : 1;
  }
  return kind == FstBound::Kind::Included ? order > 0 : order >= 0;
}

}  // namespace

void grow_key_buffer(FstKeyBuffer& buffer) {
  buffer.bytes.resize(std::max<std::size_t>(buffer.bytes.size() * 2, 1), 0);
}

FstStream::FstStream(const FstMap& fst, FstBound lower, FstBound upper)
    : FstStream(fst.view(), std::move(lower), std::move(upper)) {
  keep_alive_ = fst.bytes();
}

FstStream::FstStream(const FstView& fst, FstBound lower, FstBound upper)
    : fst_(fst), lower_(std::move(lower)), upper_(std::move(upper)) {
  stack_.resize(kReservedDepth);
  const auto root = read_fst_node(fst_.bytes, fst_.version, fst_.root_address);
  if (!root) {
    setup_error_ = root.error();
    return;
  }
  const auto positioned = seek_lower(*root);
  if (!positioned) {
    depth_ = 0;
    setup_error_ = positioned.error();
    return;
  }
  // The walk checks the upper bound only while its key follows the bound's path (see next()):
  // a start that already lies above the bound ends the walk here.
  if (exceeds_upper(key_.key())) depth_ = 0;
}

void FstStream::grow_stack() { stack_.resize(std::max(stack_.size() * 2, kReservedDepth)); }

void FstStream::push_state(const FstNode& node, std::uint64_t next_index, std::uint64_t output) {
  State& state = push_state();
  state.node = node;
  state.next_index = static_cast<std::uint32_t>(next_index);
  state.key_bytes = 1;
  state.output = output;
}

DictResult<bool> FstStream::seek_lower(const FstNode& root) {
  const bool from_start = lower_.kind == FstBound::Kind::Unbounded ||
                          (lower_.kind == FstBound::Kind::Included && lower_.key.empty());
  if (from_start) {
    if (!exceeds_upper({}) && root.is_final) empty_key_output_ = root.final_output;
    push_state(root, 0, 0);
    return true;
  }
  if (lower_.key.empty()) {  // excluded empty key: every non-empty key follows
    push_state(root, 0, 0);
    return true;
  }
  FstNode node = root;
  std::uint64_t sum = 0;
  for (const std::uint8_t byte : lower_.key) {
    const auto index = find_fst_transition(node, byte);
    if (!index) {
      // Continue after the keys that sort before the bound at this node.
      std::uint64_t next = 0;
      for (; next < node.ntrans; ++next) {
        const auto transition = read_fst_transition(node, next);
        if (!transition) return std::unexpected(transition.error());
        if (transition->input > byte) break;
      }
      push_state(node, next, sum);
      return true;
    }
    const auto transition = read_fst_transition(node, *index);
    if (!transition) return std::unexpected(transition.error());
    push_state(node, *index + 1, sum);
    push_byte(byte);
    sum += transition->output;
    if (const char* error = decode_fst_node(node, fst_.bytes, fst_.version, transition->target)) {
      return dictionary_corruption(error);
    }
  }
  if (lower_.kind == FstBound::Kind::Included) {
    // Take the last transition again at the first step, which reports the bound if stored.
    stack_[depth_ - 1].next_index -= 1;
    pop_byte();
  } else {
    push_state(node, 0, sum);
  }
  return true;
}

bool FstStream::exceeds_upper(tolvaran::Bytes key) const {
  switch (upper_.kind) {
    case FstBound::Kind::Unbounded:
      return false;
    case FstBound::Kind::Included:
      return compare_keys(key, upper_.key) > 0;
    case FstBound::Kind::Excluded:
      return compare_keys(key, upper_.key) >= 0;
  }
  return false;
}

void FstStream::push_byte(std::uint8_t byte) {
  if (upper_match_ == key_.count && upper_match_ < upper_.key.size() && upper_.key[upper_match_] == byte) {
    ++upper_match_;
  }
  push_key_byte(key_, byte);
}

void FstStream::pop_byte() {
  key_.count -= 1;
  upper_match_ = std::min(upper_match_, key_.count);
}

DictResult<std::optional<FstStreamEntry>> FstStream::fail(DictionaryCorruption error) {
  depth_ = 0;
  return std::unexpected(error);
}

DictResult<std::optional<FstStreamEntry>> FstStream::next() {
  if (setup_error_) {
    const DictionaryCorruption error = *setup_error_;
    setup_error_.reset();
    return std::unexpected(error);
  }
  if (empty_key_output_) {
    const std::uint64_t output = *empty_key_output_;
    empty_key_output_.reset();
    return FstStreamEntry{key_.key().first(0), output};
  }
  // The walk runs on local copies of the stream's counters and pointers: the key buffer's byte
  // stores could alias any member, which would otherwise be read again after every step.
  const tolvaran::Bytes bytes = fst_.bytes;
  const std::uint64_t version = fst_.version;
  const std::uint64_t root = fst_.root_address;
  const FstBound::Kind bound_kind = upper_.kind;
  const std::uint8_t* const bound = upper_.key.data();
  const std::size_t bound_size = upper_.key.size();
  State* stack = stack_.data();
  std::size_t capacity = stack_.size();
  std::size_t depth = depth_;
  std::uint8_t* key = key_.bytes.data();
  std::size_t count = key_.count;
  std::size_t match = upper_match_;
  const auto save = [&] {
    depth_ = depth;
    key_.count = count;
    upper_match_ = match;
  };
  while (depth > 0) {
    State& top = stack[depth - 1];
    if (top.next_index >= top.node.ntrans) {
      if (top.node.address != root) {
        count -= std::min<std::size_t>(top.key_bytes, count);
        match = std::min(match, count);
      }
      --depth;
      continue;
    }
    FstTransition transition;
    if (const char* error = decode_fst_transition(top.node, top.next_index, transition)) {
      save();
      return fail({error});
    }
    top.next_index += 1;
    if (top.next_index < top.node.ntrans) {
      // The next sibling's node is asked for now, to be at hand when this subtree is done.
      const std::uint64_t i = top.next_index;
      const std::uint64_t delta = fst_detail::unpack(top.node.deltas - i * top.node.tsize, top.node.tsize);
      __builtin_prefetch(bytes.data() + (top.node.start - std::min(delta, top.node.start)));
    }
    std::uint64_t output = top.output;
    // The target is decoded in its own stack slot; `top` is not used after this.
    if (depth == capacity) [[unlikely]] {
      save();
      grow_stack();
      stack = stack_.data();
      capacity = stack_.size();
    }
    State& pushed = stack[depth++];
    pushed.next_index = 0;
    std::uint32_t run = 0;
    // Through the target and on through single-transition nodes, in the order of a walk that
    // stepped into each of them: decode, append the byte, check the bound, read the transition.
    // A single-transition node is read straight into its transition, never into the slot: it
    // is left at once, and only the node that ends the run stays on the stack.
    for (;;) {
      output += transition.output;
      const std::uint64_t target = transition.target;
      fst_detail::FstSingleNode single;
      bool is_single = false;
      if (fst_detail::fst_node_address_inside(bytes, target)) {
        const std::uint64_t top = tolvaran::load_u64_le(bytes.data() + target - 7);
        if ((top >> 63) != 0) {  // state bits 1x: SingleNext or Single
          if (const char* error = fst_detail::decode_fst_single(bytes.data(), target, top, single)) {
            save();
            return fail({error});
          }
          fst_detail::read_fst_single_values(top, single);
          is_single = true;
        }
      }
      if (target == 0) {
        // The empty final node, where most keys end: it has no transitions, and a slot without
        // transitions is only ever popped, so only its count and address are written.
        pushed.node.ntrans = 0;
        pushed.node.address = 0;
        pushed.node.is_final = true;
        pushed.node.final_output = 0;
      } else if (!is_single) {
        if (const char* error = decode_fst_node(pushed.node, bytes, version, target)) {
          save();
          return fail({error});
        }
      }
      const std::uint8_t input = transition.input;
      if (match == count && match < bound_size && bound[match] == input) ++match;
      if (count == key_.bytes.size()) [[unlikely]] {
        grow_key_buffer(key_);
        key = key_.bytes.data();
      }
      key[count++] = input;
      run += 1;
      // A key that left the bound's path below its last byte was checked when it left it, and
      // (the walk going on) sorts below the bound: only keys along the path need the check.
      if (match + 1 >= count && key_exceeds_bound(bound_kind, {key, count}, {bound, bound_size}, match)) {
        save();
        depth_ = 0;
        return std::nullopt;
      }
      if (!is_single) break;
      if (const char* error = decode_fst_single_transition(single, transition)) {
        save();
        return fail({error});
      }
    }
    pushed.key_bytes = run;
    pushed.output = output;
    if (pushed.node.is_final) {
      save();
      return FstStreamEntry{{key, count}, output + pushed.node.final_output};
    }
  }
  save();
  return std::nullopt;
}

DictResult<std::optional<std::uint64_t>> seek_fst_stream(const FstView& fst, tolvaran::Bytes key) {
  FstStream stream(fst, FstBound::included(key), FstBound::unbounded());
  const auto entry = stream.next();
  if (!entry) return std::unexpected(entry.error());
  if (!*entry) return std::nullopt;
  return (*entry)->output;
}

}  // namespace orvalin

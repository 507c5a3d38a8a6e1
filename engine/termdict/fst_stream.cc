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

}  // namespace

void push_key_byte(FstKeyBuffer& buffer, std::uint8_t byte) {
  if (buffer.count >= buffer.bytes.size()) buffer.bytes.resize(std::max<std::size_t>(buffer.bytes.size() * 2, 1), 0);
  buffer.bytes[buffer.count++] = byte;
}

FstStream::FstStream(const FstMap& fst, FstBound lower, FstBound upper)
    : FstStream(fst.view(), std::move(lower), std::move(upper)) {
  keep_alive_ = fst.bytes();
}

FstStream::FstStream(const FstView& fst, FstBound lower, FstBound upper)
    : fst_(fst), lower_(std::move(lower)), upper_(std::move(upper)) {
  stack_.reserve(kReservedDepth);
  const auto root = read_fst_node(fst_.bytes, fst_.version, fst_.root_address);
  if (!root) {
    setup_error_ = root.error();
    return;
  }
  const auto positioned = seek_lower(*root);
  if (!positioned) {
    stack_.clear();
    setup_error_ = positioned.error();
  }
}

DictResult<bool> FstStream::seek_lower(const FstNode& root) {
  const bool from_start = lower_.kind == FstBound::Kind::Unbounded ||
                          (lower_.kind == FstBound::Kind::Included && lower_.key.empty());
  if (from_start) {
    if (!exceeds_upper({}) && root.is_final) empty_key_output_ = root.final_output;
    stack_.push_back({root, 0, 0});
    return true;
  }
  if (lower_.key.empty()) {  // excluded empty key: every non-empty key follows
    stack_.push_back({root, 0, 0});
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
      stack_.push_back({node, next, sum});
      return true;
    }
    const auto transition = read_fst_transition(node, *index);
    if (!transition) return std::unexpected(transition.error());
    stack_.push_back({node, *index + 1, sum});
    push_byte(byte);
    sum += transition->output;
    auto target = read_fst_node(fst_.bytes, fst_.version, transition->target);
    if (!target) return std::unexpected(target.error());
    node = *target;
  }
  if (lower_.kind == FstBound::Kind::Included) {
    // Take the last transition again at the first step, which reports the bound if stored.
    stack_.back().next_index -= 1;
    pop_byte();
  } else {
    stack_.push_back({node, 0, sum});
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

// The same answer as exceeds_upper(key_.key()), from the matched length: the key either is a
// prefix of the bound (or equal to it), or differs from it at byte upper_match_.
bool FstStream::current_key_exceeds_upper() const {
  if (upper_.kind == FstBound::Kind::Unbounded) return false;
  int order;  // of the key against the bound
  if (upper_match_ == key_.count) {
    order = key_.count == upper_.key.size() ? 0 : -1;
  } else if (upper_match_ == upper_.key.size()) {
    order = 1;  // the bound is a proper prefix of the key
  } else {
    order = key_.bytes[upper_match_] < upper_.key[upper_match_] ? -1 : 1;
  }
  return upper_.kind == FstBound::Kind::Included ? order > 0 : order >= 0;
}

DictResult<std::optional<FstStreamEntry>> FstStream::fail(DictionaryCorruption error) {
  stack_.clear();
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
  while (!stack_.empty()) {
    State& top = stack_.back();
    if (top.next_index >= top.node.ntrans) {
      if (top.node.address != fst_.root_address && key_.count > 0) pop_byte();
      stack_.pop_back();
      continue;
    }
    const auto transition = read_fst_transition(top.node, top.next_index);
    if (!transition) return fail(transition.error());
    top.next_index += 1;
    const std::uint64_t output = top.output + transition->output;
    // The target is decoded in its own stack entry; `top` is not used after this.
    State& pushed = stack_.emplace_back();
    if (const char* error = decode_fst_node(pushed.node, fst_.bytes, fst_.version, transition->target)) {
      return fail({error});
    }
    pushed.output = output;
    prefetch_fst_targets(pushed.node);
    push_byte(transition->input);
    if (current_key_exceeds_upper()) {
      stack_.clear();
      return std::nullopt;
    }
    if (pushed.node.is_final) return FstStreamEntry{key_.key(), output + pushed.node.final_output};
  }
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

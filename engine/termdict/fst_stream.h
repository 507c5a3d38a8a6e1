#pragma once
// Ordered walks over a key range of an FST. Keys come out in byte order (unsigned bytes, a
// prefix before its extensions), each exactly once, with their outputs.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/termdict/fst_map.h"
#include "engine/termdict/fst_node.h"

namespace orvalin {

struct FstBound {
  enum class Kind : std::uint8_t { Unbounded, Included, Excluded };
  Kind kind = Kind::Unbounded;
  std::vector<std::uint8_t> key;

  static FstBound unbounded() { return {}; }
  static FstBound included(tolvaran::Bytes key) { return {Kind::Included, {key.begin(), key.end()}}; }
  static FstBound excluded(tolvaran::Bytes key) { return {Kind::Excluded, {key.begin(), key.end()}}; }
};

struct FstStreamEntry {
  tolvaran::Bytes key;  // the stream's key buffer: valid until the next step
  std::uint64_t output = 0;
};

// The current key of a walk: a buffer of 128 zero bytes at first, doubled (the new bytes zero)
// whenever a byte does not fit; removing a byte only lowers the count.
struct FstKeyBuffer {
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(128, 0);
  std::size_t count = 0;
  tolvaran::Bytes key() const { return {bytes.data(), count}; }
};
// Doubles the buffer, the new bytes zero.
void grow_key_buffer(FstKeyBuffer& buffer);
inline void push_key_byte(FstKeyBuffer& buffer, std::uint8_t byte) {
  if (buffer.count >= buffer.bytes.size()) [[unlikely]] grow_key_buffer(buffer);
  buffer.bytes[buffer.count++] = byte;
}

class FstStream {
 public:
  // Positions the walk on the lower bound. A damaged FST met on the way ends the walk with the
  // error at its first step.
  FstStream(const FstView& fst, FstBound lower, FstBound upper);
  // A walk that keeps the map's bytes alive for as long as it lives.
  FstStream(const FstMap& fst, FstBound lower, FstBound upper);

  // The next key and its output; none once the range is exhausted (and from then on); an error
  // when the FST bytes are damaged, after which the walk has ended.
  DictResult<std::optional<FstStreamEntry>> next();

 private:
  // A node of the walk with the transition to take next. A run of single-transition nodes
  // (never final) is walked through in one step, and its last node stands for the whole run:
  // `key_bytes` is how many key bytes lead into it from the state below.
  struct State {
    FstNode node;
    std::uint32_t next_index = 0;
    std::uint32_t key_bytes = 1;
    std::uint64_t output = 0;
  };
  DictResult<bool> seek_lower(const FstNode& root);
  // The slot above the top state, made the new top; its fields are the caller's to set.
  State& push_state() {
    if (depth_ == stack_.size()) [[unlikely]] grow_stack();
    return stack_[depth_++];
  }
  void grow_stack();
  void push_state(const FstNode& node, std::uint64_t next_index, std::uint64_t output);
  bool exceeds_upper(tolvaran::Bytes key) const;
  void push_byte(std::uint8_t byte);
  void pop_byte();
  DictResult<std::optional<FstStreamEntry>> fail(DictionaryCorruption error);

  OwnedBytes keep_alive_;
  FstView fst_;
  FstBound lower_;
  FstBound upper_;
  FstKeyBuffer key_;
  // How many leading bytes of the current key equal the upper bound's, so that the bound is
  // checked in constant time at every step.
  std::size_t upper_match_ = 0;
  // The states of the walk are stack_[0, depth_); the slots above are kept for reuse, so a
  // step writes its state in place.
  std::vector<State> stack_;
  std::size_t depth_ = 0;
  std::optional<std::uint64_t> empty_key_output_;
  std::optional<DictionaryCorruption> setup_error_;
};

// The output of the first key at or after `key`, or none when every key is smaller.
DictResult<std::optional<std::uint64_t>> seek_fst_stream(const FstView& fst, tolvaran::Bytes key);
inline DictResult<std::optional<std::uint64_t>> seek_fst_stream(const FstMap& fst, tolvaran::Bytes key) {
  return seek_fst_stream(fst.view(), key);
}

}  // namespace orvalin

/*
 * Writes transducer nodes into one growing buffer, children before parents, and reuses the address
 * of an equal node that the registry still remembers. The constructor writes a 16-byte header,
 * compile_fst_node is called for each node once its targets have addresses, and finish adds the
 * root, the key count and the root address. A node is addressed by its last byte, the state byte,
 * so its fields lie below that address. The registry forgets old nodes, so an equal node may be
 * written twice, which costs only space.
 */
#include "engine/termdict/fst_builder.h"

#include <algorithm>
#include <utility>

#include "engine/termdict/fst_format.h"

namespace orvalin {
namespace {

constexpr std::size_t kRegistryBuckets = 10000;
constexpr std::size_t kRegistryCellsPerBucket = 2;
// Address 1 lies inside the header, so no written node can have it.
constexpr std::uint64_t kEmptyCell = 1;

// Bytes needed for `value`, and 1 for 0.
unsigned pack_size(std::uint64_t value) {
  // 255 needs 1 byte and 256 needs 2. The bound n < 8 is tested first because a shift by 64 is
  // undefined.
  unsigned n = 1;
  while (n < 8 && (value >> (8 * n)) != 0) ++n;
  return n;
}

void pack(std::vector<std::uint8_t>& out, std::uint64_t value, unsigned width) {
  // Least significant byte first: 258 in width 2 becomes 0x02 0x01, and width 0 adds nothing.
  for (unsigned k = 0; k < width; ++k) out.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
}

// FNV-1a over whole values rather than bytes.
std::uint64_t node_hash(const FstBuilderNode& node) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  const auto mix = [&](std::uint64_t v) { hash = (hash ^ v) * 0x100000001b3ULL; };
  mix(node.is_final ? 1 : 0);
  mix(node.final_output);
  for (const auto& t : node.transitions) {
    mix(t.input);
    mix(t.output);
    mix(t.target);
  }
  return hash;
}

}  // namespace

FstNodeRegistry::FstNodeRegistry() : cells_(kRegistryBuckets * kRegistryCellsPerBucket) {}

FstNodeRegistry::Found FstNodeRegistry::find(const FstBuilderNode& node) {
  Cell* bucket = &cells_[(node_hash(node) % kRegistryBuckets) * kRegistryCellsPerBucket];
  for (std::size_t i = 0; i < kRegistryCellsPerBucket; ++i) {
    // The hash only picks the bucket; the comparison decides, so a collision cannot merge two
    // different nodes.
    if (bucket[i].address != kEmptyCell && bucket[i].node == node) {
      std::rotate(bucket, bucket + i, bucket + i + 1);  // to the front
      return {bucket[0].address, nullptr};
    }
  }
  // The least recently used cell moves to the front and takes the new node.
  std::rotate(bucket, bucket + kRegistryCellsPerBucket - 1, bucket + kRegistryCellsPerBucket);
  bucket[0].node = node;
  // The cell counts as empty until the caller stores the address through the returned pointer,
  // which must happen before another find rotates the bucket.
  bucket[0].address = kEmptyCell;
  return {kEmptyCell, &bucket[0].address};
}

FstBuilder::FstBuilder(std::uint64_t version) : version_(version) {
  pack(out_, version_, 8);
  pack(out_, 0, 8);  // fst_type
}

std::expected<std::uint64_t, std::string> FstBuilder::compile_fst_node(const FstBuilderNode& node) {
  if (node.transitions.size() > kFstMaxTransitions) return std::unexpected("assertion failed: node.trans.len() <= 256");
  // This node takes no bytes: address 0 stands for it.
  if (node.is_final && node.transitions.empty() && node.final_output == 0) return 0;
  const auto found = registry_.find(node);
  if (found.cell == nullptr) return found.address;
  write_node(node);
  const std::uint64_t address = out_.size() - 1;  // the state byte
  *found.cell = address;
  return address;
}

void FstBuilder::write_node(const FstBuilderNode& node) {
  const std::uint64_t start = out_.size();  // targets are written before, so they lie below
  // With start 50, a target at 40 is stored as 10. A written target gives at least 1, which leaves
  // 0 free for the empty final node.
  const auto delta_of = [&](const FstBuilderTransition& t) { return t.target == 0 ? 0 : start - t.target; };
  const std::size_t n = node.transitions.size();
  if (n == 1 && !node.is_final) {
    const auto& t = node.transitions[0];
    // An index of 0 means the input has no short code and needs a byte of its own.
    const std::uint8_t common = fst_common_input_index(t.input);
    if (t.output == 0 && t.target != 0 && t.target + 1 == start) {  // SingleNext: target just below
      if (common == 0) out_.push_back(t.input);
      out_.push_back(static_cast<std::uint8_t>(0xC0 | common));
      return;
    }
    const unsigned osize = t.output == 0 ? 0 : pack_size(t.output);
    const unsigned tsize = pack_size(delta_of(t));
    pack(out_, t.output, osize);
    pack(out_, delta_of(t), tsize);
    // Both widths share a byte: tsize 2 and osize 1 give 0x21.
    out_.push_back(static_cast<std::uint8_t>(tsize * 16 + osize));
    if (common == 0) out_.push_back(t.input);
    out_.push_back(static_cast<std::uint8_t>(0x80 | common));
    return;
  }
  unsigned tsize = 0;
  unsigned osize = node.final_output == 0 ? 0 : pack_size(node.final_output);
  for (const auto& t : node.transitions) {
    // One width serves all transitions, so the widest delta decides: 10 and 300 both take 2 bytes.
    tsize = std::max(tsize, pack_size(delta_of(t)));
    if (t.output != 0) osize = std::max(osize, pack_size(t.output));
  }
  if (node.is_final && osize > 0) pack(out_, node.final_output, osize);
  if (osize > 0) {
    // Last to first, so that transition 0 ends up nearest the state byte in each group. Once osize
    // is above 0, zero outputs are written too.
    for (std::size_t i = n; i-- > 0;) pack(out_, node.transitions[i].output, osize);
  }
  for (std::size_t i = n; i-- > 0;) pack(out_, delta_of(node.transitions[i]), tsize);
  for (std::size_t i = n; i-- > 0;) out_.push_back(node.transitions[i].input);
  if (version_ >= 2 && n >= kFstIndexTableMinTransitions) {
    std::uint8_t table[kFstIndexTableSize];
    // Input bytes without a transition keep 0xFF.
    std::fill(std::begin(table), std::end(table), 0xFF);
    for (std::size_t i = 0; i < n; ++i) table[node.transitions[i].input] = static_cast<std::uint8_t>(i);
    out_.insert(out_.end(), std::begin(table), std::end(table));
  }
  out_.push_back(static_cast<std::uint8_t>(tsize * 16 + osize));
  std::uint8_t state = node.is_final ? 0x40 : 0x00;
  // Counts 1 to 63 fit in the low six bits; otherwise those bits stay 0 and the count gets its own
  // byte. 256 would overflow that byte and is written as 1, which is free because a real 1 takes
  // the short form.
  if (n >= 1 && n <= 63) {
    state |= static_cast<std::uint8_t>(n);
  } else {
    out_.push_back(static_cast<std::uint8_t>(n == kFstMaxTransitions ? 1 : n));
  }
  out_.push_back(state);
}

std::expected<std::vector<std::uint8_t>, std::string> FstBuilder::finish(const FstBuilderNode& root,
                                                                         std::uint64_t key_count) {
  const auto root_address = compile_fst_node(root);
  if (!root_address) return std::unexpected(root_address.error());
  pack(out_, key_count, 8);
  pack(out_, *root_address, 8);
  // Moves the buffer out, so the builder is spent after this call.
  return std::move(out_);
}

}  // namespace orvalin

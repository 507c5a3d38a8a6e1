#pragma once
// Writes FST nodes. A node is compiled after every node it points to; identical nodes met
// shortly before are written once (a small registry of recently compiled nodes).
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace orvalin {

struct FstBuilderTransition {
  std::uint8_t input = 0;
  std::uint64_t output = 0;
  std::uint64_t target = 0;  // address of a compiled node, or 0 for the empty final node
  bool operator==(const FstBuilderTransition&) const = default;
};

struct FstBuilderNode {
  bool is_final = false;
  std::uint64_t final_output = 0;
  std::vector<FstBuilderTransition> transitions;  // in increasing order of input
  bool operator==(const FstBuilderNode&) const = default;
};

// 10000 buckets of 2 cells, most recently used first. An empty cell holds address 1, which no
// stored node can have.
class FstNodeRegistry {
 public:
  FstNodeRegistry();
  // The address of an equal node compiled before, or the cell that should receive the address
  // of `node` once it is written.
  struct Found {
    std::uint64_t address = 1;
    std::uint64_t* cell = nullptr;
  };
  Found find(const FstBuilderNode& node);

 private:
  struct Cell {
    FstBuilderNode node;
    std::uint64_t address = 1;
  };
  std::vector<Cell> cells_;
};

class FstBuilder {
 public:
  // Writes the header: `version` (1 or 2; 2 is what the engine writes) and type 0.
  explicit FstBuilder(std::uint64_t version = 2);

  // Writes `node` unless it is the empty final node (address 0) or an equal node was just
  // written, and gives its address. Fails for more than 256 transitions.
  std::expected<std::uint64_t, std::string> compile_fst_node(const FstBuilderNode& node);

  // Compiles the root and writes the footer: the key count and the root's address.
  std::expected<std::vector<std::uint8_t>, std::string> finish(const FstBuilderNode& root, std::uint64_t key_count);

 private:
  void write_node(const FstBuilderNode& node);

  std::uint64_t version_;
  std::vector<std::uint8_t> out_;
  FstNodeRegistry registry_;
};

}  // namespace orvalin

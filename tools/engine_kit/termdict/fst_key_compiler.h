#pragma once
// Test kit: compiles keys given in strictly increasing byte order, with their outputs, into
// the bytes of an FST (version 1 or 2), sharing suffixes the way the engine's node registry
// allows.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "engine/termdict/fst_builder.h"

namespace orvalin::kit {

class FstKeyCompiler {
 public:
  explicit FstKeyCompiler(std::uint64_t version = 2);

  // Fails for a key that is not greater than the previous one.
  std::expected<void, std::string> insert(const std::vector<std::uint8_t>& key, std::uint64_t output);
  std::expected<std::vector<std::uint8_t>, std::string> finish();

 private:
  struct Pending {
    std::uint8_t input = 0;
    std::uint64_t output = 0;
  };
  struct Unfinished {
    FstBuilderNode node;
    std::optional<Pending> last;  // the transition to the next unfinished node
  };
  std::expected<void, std::string> freeze_below(std::size_t depth);
  static void add_output_prefix(Unfinished& unfinished, std::uint64_t prefix);

  FstBuilder builder_;
  std::vector<Unfinished> stack_;
  std::optional<std::vector<std::uint8_t>> previous_;
  std::uint64_t key_count_ = 0;
};

struct FstEntry {
  std::vector<std::uint8_t> key;
  std::uint64_t output = 0;
};

// The FST of `entries`, which must be sorted by key without duplicates.
std::expected<std::vector<std::uint8_t>, std::string> build_fst(const std::vector<FstEntry>& entries,
                                                                std::uint64_t version = 2);

}  // namespace orvalin::kit

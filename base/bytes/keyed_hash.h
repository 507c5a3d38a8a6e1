#pragma once
// Hash maps whose hashing is keyed with a fresh random key per map, so that text taken from
// files or questions cannot be chosen to collide. Nothing may depend on their iteration order.
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tolvaran {

// SipHash-1-3 of a byte string under a 128-bit key.
std::uint64_t siphash13(std::uint64_t k0, std::uint64_t k1, std::string_view data);

class KeyedTextHash {
 public:
  using is_transparent = void;
  KeyedTextHash();
  std::size_t operator()(std::string_view text) const { return siphash13(k0_, k1_, text); }

 private:
  std::uint64_t k0_, k1_;
};

struct TextEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return a == b; }
};

template <class Value>
using KeyedTextMap = std::unordered_map<std::string, Value, KeyedTextHash, TextEqual>;

}  // namespace tolvaran

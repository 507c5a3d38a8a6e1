#pragma once
// A row of one loaded module (a fact, a group, an entity) as a hash-map key.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "base/bytes/keyed_hash.h"

namespace tolvaran {

// (module position, row id).
struct ModuleRow {
  std::uint64_t module = 0;
  std::uint32_t id = 0;
  friend bool operator==(const ModuleRow&, const ModuleRow&) = default;
};

// Keyed at random like every other map of the answer code; ids come from module files.
class ModuleRowHash {
 public:
  std::size_t operator()(const ModuleRow& row) const {
    char bytes[sizeof row.module + sizeof row.id];
    std::memcpy(bytes, &row.module, sizeof row.module);
    std::memcpy(bytes + sizeof row.module, &row.id, sizeof row.id);
    return hash_(std::string_view(bytes, sizeof bytes));
  }

 private:
  KeyedTextHash hash_;
};

using ModuleRowSet = std::unordered_set<ModuleRow, ModuleRowHash>;
template <class Value>
using ModuleRowMap = std::unordered_map<ModuleRow, Value, ModuleRowHash>;

}  // namespace tolvaran

#pragma once
// A set of words. Hashing is keyed at random per set, so nothing may depend on its iteration
// order; lookups take string views without copying.
#include <string>
#include <unordered_set>

#include "base/bytes/keyed_hash.h"

namespace tolvaran {

using WordSet = std::unordered_set<std::string, KeyedTextHash, TextEqual>;

}  // namespace tolvaran

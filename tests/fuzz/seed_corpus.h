#pragma once
// Seed inputs of every fuzz target, made by the module writer and the engine's test kit (and,
// for texts, written here), so that no corpus is kept in the repository.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tolvaran::fuzz {

using Seed = std::vector<std::uint8_t>;

// Target name -> its seeds. Small: a few kilobytes in all.
std::map<std::string, std::vector<Seed>> make_seed_corpus();

}  // namespace tolvaran::fuzz

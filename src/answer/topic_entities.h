#pragma once
// Which matched entities an answer is about.
#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace tolvaran {

// Positions into `names` (the names of the matched entities, in match order): none for no
// names; position 0 for one name; otherwise the names that are not aspect words, or every
// position when all of them are.
std::vector<std::size_t> select_topic_entities(std::span<const std::string> names);

}  // namespace tolvaran

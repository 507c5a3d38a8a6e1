#pragma once
// Statement groups: facts of one module that state one claim, with the claim's own text.
// A module may carry them in two optional tables: the group-key table (fact id as eight-digit
// decimal text, NUL, group id as LEB128) and the group table (text, NUL, member fact ids).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "src/modules/module_file.h"

namespace tolvaran {

// Member ids read from one group row at most.
inline constexpr std::size_t kMaxGroupMembers = 256;

struct StatementGroup {
  std::uint32_t id = 0;
  std::string text;                    // as stored (not trimmed); never only white space
  std::vector<std::uint32_t> members;  // in stored order, at most kMaxGroupMembers
};

// The key of a fact in the group-key table: its id in decimal, zero-padded to eight digits.
std::string group_key(std::uint32_t fact_id);

// The group of the fact, or nothing when the module lacks either table, the fact has no key
// row or no group id after its key, the group row is missing, or its text is empty after
// trimming white space.
std::optional<StatementGroup> find_statement_group(const ModuleFile& module, std::uint32_t fact_id);

}  // namespace tolvaran

/*
 * Resolves a fact to its statement group in two lookups: the padded fact id finds a group id in
 * the key table, and that id selects the row of the group table that holds the text and member
 * ids. Each lookup that finds nothing ends the search with an empty result.
 */
#include "src/answer/selection/statement_groups.h"

#include <string_view>
#include <utility>

#include "base/bytes/byte_reader.h"
#include "base/text/unicode.h"
#include "src/modules/row_lookups.h"

namespace tolvaran {
namespace {

constexpr std::size_t kGroupKeyDigits = 8;

Bytes as_bytes(std::string_view text) { return Bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()); }

}  // namespace

std::string group_key(std::uint32_t fact_id) {
  std::string digits = std::to_string(fact_id);
  // Only shorter ids are padded, as the subtraction would wrap for longer ones: 4711 becomes
  // "00004711", while a nine-digit id keeps all its digits.
  if (digits.size() < kGroupKeyDigits) digits.insert(0, kGroupKeyDigits - digits.size(), '0');
  return digits;
}

std::optional<StatementGroup> find_statement_group(const ModuleFile& module, std::uint32_t fact_id) {
  const ModuleTable* keys = module.table(qem::kGroupKeyTable);
  if (keys == nullptr) return std::nullopt;
  const std::string key = group_key(fact_id);
  const auto key_row = find_row_by_key(module, *keys, key);
  // The row is the key, a NUL, then the group id; it needs at least one byte after the NUL.
  if (!key_row || key_row->second.size() <= key.size() + 1) return std::nullopt;
  // Skips the key and its NUL; for an eight-digit key the group id starts at byte 9.
  std::size_t pos = key.size() + 1;
  const std::uint32_t group_id = read_leb128_u32(as_bytes(key_row->second), pos);

  const ModuleTable* groups = module.table(qem::kGroupTable);
  if (groups == nullptr) return std::nullopt;
  const std::optional<std::string> row = read_row_bytes(module, *groups, group_id);
  if (!row) return std::nullopt;

  const std::string_view bytes = *row;
  const std::size_t nul = bytes.find('\0');
  // Without a NUL, the length is npos, so the whole row becomes the text and the group has no
  // members.
  StatementGroup group{.id = group_id, .text = utf8_lossy(bytes.substr(0, nul)), .members = {}};
  if (trim_white_space(group.text).empty()) return std::nullopt;
  if (nul != std::string_view::npos) {
    const Bytes ids = as_bytes(bytes.substr(nul + 1));
    std::size_t at = 0;
    while (at < ids.size() && group.members.size() < kMaxGroupMembers) group.members.push_back(read_leb128_u32(ids, at));
  }
  return group;
}

}  // namespace tolvaran

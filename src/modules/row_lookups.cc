/*
 * Turns row ids and keys into rows of a module's tables. A lookup first picks a block from the
 * index held in memory, by first row id or by first key, then decodes that block and picks the row
 * inside it. Blocks are loaded through string_block and fact_block, which note a failure and pass
 * on null, so the callers treat a damaged block as absent rows. Source rows and id lists are both
 * parsed from the bytes that read_row_view returns.
 */
#include "src/modules/row_lookups.h"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "base/text/ascii.h"
#include "base/text/unicode.h"
#include "src/modules/block_reader.h"
#include "src/modules/knowledge_base.h"

namespace tolvaran {
namespace {

struct RowPosition {
  std::uint32_t block;
  std::uint32_t row_in_block;
};

// With first row ids 0, 100, 250, row 120 gives block 1, row 20, while 250 is the row total and is
// refused. Empty blocks repeat an id: with 0, 100, 100, 250, row 100 lands in block 2, the one
// that holds it.
std::optional<RowPosition> locate_row(const ModuleTable& table, std::uint32_t row_id) {
  if (table.first_row_ids.empty() || row_id >= table.row_count()) return std::nullopt;
  // The last block whose first row id is <= row_id.
  const auto after = std::upper_bound(table.first_row_ids.begin(), table.first_row_ids.end(), row_id);
  // The search stops past the first entry, since read_table_section accepts only an index that
  // begins with 0, and before the end, since row_id is below the total. Without both, this
  // subtraction or the next block's entry would be out of range.
  const auto block = static_cast<std::uint32_t>(after - table.first_row_ids.begin() - 1);
  return RowPosition{block, row_id - table.first_row_ids[block]};
}

// Byte-wise unsigned comparison, a prefix first.
int compare_bytes(std::string_view a, std::string_view b) {
  const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
  if (c != 0) return c;
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// A row without a NUL is all key, because substr cuts an npos length to the end of the row.
std::string_view row_key(std::string_view row) { return row.substr(0, row.find('\0')); }

// A block of the table that fails to decode reads as none, so its rows are absent. The first
// such block of a module writes one line naming the module, as a failing search index does;
// answers would otherwise lose its rows without a word.
void note_block_failure(const ModuleFile& module) {
  if (module.first_block_failure())
    report_to_standard_error(fmt::format("skipped a block of {} that could not be decoded; its rows are left out\n",
                                         module.path.string()));
}

std::shared_ptr<const StringBlock> string_block(const ModuleFile& module, const ModuleTable& table,
                                                std::uint32_t block_number) {
  auto block = load_string_block(module, table, block_number);
  if (!block) note_block_failure(module);
  return block;
}

std::shared_ptr<const FactBlock> fact_block(const ModuleFile& module, std::uint32_t block_number) {
  auto block = load_fact_block(module, block_number);
  if (!block) note_block_failure(module);
  return block;
}

}  // namespace

std::optional<RowView> read_row_view(const ModuleFile& module, const ModuleTable& table, std::uint32_t row_id) {
  const auto position = locate_row(table, row_id);
  if (!position) return std::nullopt;
  auto block = string_block(module, table, position->block);
  // The row number comes from the table's index, the row count from the decoded block; a block
  // with fewer rows than the index claims gives an absent row.
  if (!block || position->row_in_block >= block->row_count()) return std::nullopt;
  // Taken before the move below leaves `block` null. Moving the pointer does not move the block,
  // so the view stays valid.
  const std::string_view bytes = block->row(position->row_in_block);
  return RowView{std::move(block), bytes};
}

std::optional<std::string> read_row_bytes(const ModuleFile& module, const ModuleTable& table, std::uint32_t row_id) {
  const auto row = read_row_view(module, table, row_id);
  if (!row) return std::nullopt;
  return std::string(row->bytes);
}

// Needs keys in increasing byte order, both inside a block and across blocks. With first keys
// "ant", "dog", "owl", the key "cat" can only be in block 0, and "aaa" sorts before every row. If
// rows share a key, the one the halving meets first is returned, not necessarily the lowest id.
std::optional<std::pair<std::uint32_t, std::string>> find_row_by_key(const ModuleFile& module, const ModuleTable& table,
                                                                     std::string_view key) {
  if (!table.first_keys || table.first_keys->empty()) return std::nullopt;
  const auto& keys = *table.first_keys;
  const auto after = std::upper_bound(keys.begin(), keys.end(), key, [](std::string_view q, const std::string& k) {
    return compare_bytes(q, k) < 0;
  });
  const auto b = static_cast<std::size_t>(after - keys.begin());
  if (b == 0 || b > table.block_count()) return std::nullopt;
  const auto block_number = static_cast<std::uint32_t>(b - 1);
  const auto block = string_block(module, table, block_number);
  if (!block) return std::nullopt;

  std::size_t lo = 0, hi = block->row_count();
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    const std::string_view row = block->row(mid);
    const int c = compare_bytes(row_key(row), key);
    if (c > 0) {
      hi = mid;
    } else if (c < 0) {
      lo = mid + 1;
    } else {
      // The position in the block becomes a table-wide id, and the row is copied because this
      // function's hold on the block ends here.
      return std::pair{table.first_row_ids[block_number] + static_cast<std::uint32_t>(mid), std::string(row)};
    }
  }
  return std::nullopt;
}

std::vector<std::uint32_t> find_rows_by_key_prefix(const ModuleFile& module, const ModuleTable& table,
                                                   std::string_view prefix, std::size_t limit) {
  std::vector<std::uint32_t> ids;
  if (!table.first_keys || table.first_keys->empty() || prefix.empty()) return ids;
  const auto& keys = *table.first_keys;
  // The block that may hold the first key not below the prefix: the last whose first key is below it.
  const auto not_below = std::lower_bound(keys.begin(), keys.end(), prefix, [](const std::string& k, std::string_view q) {
    return compare_bytes(k, q) < 0;
  });
  std::size_t b = static_cast<std::size_t>(not_below - keys.begin());
  // Matches may begin in the middle of the block before. With first keys "ant", "cow", "dog" and
  // the prefix "co", the search gives block 1, but "cobra" would sit at the end of block 0.
  if (b > 0) --b;
  for (; b < table.block_count() && ids.size() < limit; ++b) {
    const auto block_number = static_cast<std::uint32_t>(b);
    const auto block = string_block(module, table, block_number);
    // A block that cannot be read ends the search with the ids found so far, so the result never
    // skips over a gap in key order.
    if (!block) return ids;
    for (std::size_t i = 0; i < block->row_count() && ids.size() < limit; ++i) {
      const std::string_view key = row_key(block->row(i));
      // Only as much of the key as the prefix is long takes part: "cows" matches "cow", while "co"
      // is shorter, sorts below it and is passed over. The first key above the prefix ends the
      // search, since later keys are greater still.
      const int c = compare_bytes(key.substr(0, prefix.size()), prefix);
      if (c < 0) continue;
      if (c > 0) return ids;
      ids.push_back(table.first_row_ids[block_number] + static_cast<std::uint32_t>(i));
    }
  }
  return ids;
}

std::optional<FactRow> read_fact_row(const ModuleFile& module, std::uint32_t fact_id) {
  const ModuleTable* table = module.table(qem::kFactTable);
  if (!table) return std::nullopt;
  const auto position = locate_row(*table, fact_id);
  if (!position) return std::nullopt;
  const auto block = fact_block(module, position->block);
  const std::size_t i = position->row_in_block;
  if (!block || i >= block->row_count()) return std::nullopt;
  // Confidence is scaled from 0..255 to 0..1, so 51 becomes 0.2. A stored evidence of 0 is raised
  // to 1, so a fact that was read counts at least once.
  return FactRow{
      .subject_id = block->subjects()[i],
      .object_id = block->objects()[i],
      .confidence = static_cast<float>(block->confidences()[i]) / 255.0f,
      .source_id = block->sources()[i],
      .evidence = std::max<std::uint8_t>(block->evidence()[i], 1),
      .relation_index = block->relations()[i],
  };
}

// The row holds a LEB128 number, one byte, the title, a NUL and the locator. For 05 01 "Atlas" 00
// "p. 3", pos goes to 1, then 2, and the rest splits into "Atlas" and "p. 3".
std::optional<SourceRow> read_source_row(const ModuleFile& module, std::uint32_t source_id) {
  const ModuleTable* table = module.table(qem::kSourceTable);
  if (!table) return std::nullopt;
  const auto row = read_row_view(module, *table, source_id);
  if (!row) return std::nullopt;
  const Bytes bytes(reinterpret_cast<const std::uint8_t*>(row->bytes.data()), row->bytes.size());
  std::size_t pos = 0;
  // Called only to move pos past the number, whose length varies.
  read_leb128_u32(bytes, pos);  // not interpreted
  if (pos >= bytes.size()) return std::nullopt;
  ++pos;  // one byte, not interpreted
  const std::string_view rest = row->bytes.substr(pos);
  const std::size_t nul = rest.find('\0');
  // Without a NUL the whole rest is the title. Only the first NUL splits, so later ones stay in
  // the locator.
  if (nul == std::string_view::npos) return SourceRow{utf8_lossy(rest), {}};
  return SourceRow{utf8_lossy(rest.substr(0, nul)), utf8_lossy(rest.substr(nul + 1))};
}

std::uint32_t find_first_fact_of_entity(const ModuleFile& module, std::uint32_t entity_id) {
  const ModuleTable* table = module.table(qem::kFactTable);
  if (!table) return 0;
  // Without keys there is nothing to search by; the row total, one past the last fact id, reads as
  // no such fact.
  if (!table->first_keys) return table->row_count();
  // Big-endian, so that comparing bytes orders ids as numbers: 1 is 00 00 00 01 and 256 is 00 00
  // 01 00. With the low byte first, 256 would sort before 1.
  const std::array<char, 4> q = {static_cast<char>(entity_id >> 24), static_cast<char>(entity_id >> 16),
                                 static_cast<char>(entity_id >> 8), static_cast<char>(entity_id)};
  const auto& keys = *table->first_keys;
  const auto first_not_smaller = std::lower_bound(keys.begin(), keys.end(), std::string_view(q.data(), 4),
                                                  [](const std::string& k, std::string_view v) { return compare_bytes(k, v) < 0; });
  const auto b = static_cast<std::size_t>(first_not_smaller - keys.begin());
  if (b == 0) return table->first_row_ids[0];
  // An entity's facts can start at the end of the block before the first one that opens with it.
  // With first subjects 1, 7, 7, 9 and entity 7, b is 1, so block 0 is searched for a trailing 7.
  const auto block_number = static_cast<std::uint32_t>(std::min(b, table->block_count()) - 1);
  if (const auto block = fact_block(module, block_number)) {
    const auto subjects = block->subjects();
    const auto p = std::lower_bound(subjects.begin(), subjects.end(), entity_id) - subjects.begin();
    if (static_cast<std::size_t>(p) < block->row_count())
      return table->first_row_ids[block_number] + static_cast<std::uint32_t>(p);
  }
  // Reached when all subjects in the block are smaller, or when it cannot be decoded and its facts
  // are passed over. The next block's first row is then the answer; after the last block, the
  // extra entry gives the row total.
  return table->first_row_ids[block_number + 1];
}

std::vector<std::uint32_t> read_id_list(const ModuleFile& module, std::uint32_t entity_id, std::size_t limit) {
  std::vector<std::uint32_t> ids;
  const ModuleTable* table = module.table(qem::kIdListTable);
  if (!table) return ids;
  const auto row = read_row_view(module, *table, entity_id);
  if (!row) return ids;
  const Bytes bytes(reinterpret_cast<const std::uint8_t*>(row->bytes.data()), row->bytes.size());
  std::size_t pos = 0;
  std::uint32_t id = 0;
  while (pos < bytes.size() && ids.size() < limit) {
    // Each number is the step from the id before, the first from 0: 5, 3, 10 reads as 5, 8, 18.
    // The limit is tested before decoding, so a long list is not read to its end.
    id += read_leb128_u32(bytes, pos);
    ids.push_back(id);
  }
  return ids;
}

std::string clean_stored_text(std::string_view text) {
  const std::string_view trimmed = trim_white_space(text);
  if (trimmed.empty()) return {};
  // 8 and 7 are the lengths of the two prefixes, so a bare scheme with nothing behind it is
  // refused.
  const bool web = (starts_with_ignoring_ascii_case(trimmed, "https://") && trimmed.size() > 8) ||
                   (starts_with_ignoring_ascii_case(trimmed, "http://") && trimmed.size() > 7);
  if (!web || contains_white_space(trimmed)) return {};
  return std::string(trimmed);
}

}  // namespace tolvaran

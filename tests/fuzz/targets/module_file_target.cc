// A module file: opened from disk as the program does, its digest and signature checked, and
// rows read from every table.
#include <algorithm>
#include <array>
#include <string_view>

#include "src/modules/module_file.h"
#include "src/modules/module_names.h"
#include "src/modules/module_verify.h"
#include "src/modules/row_lookups.h"
#include "tests/fuzz/fuzz_targets.h"
#include "tests/fuzz/scratch_file.h"

namespace tolvaran::fuzz {
namespace {

// Bounds the work for one input: a damaged table may claim billions of rows.
constexpr std::uint32_t kRowsPerTable = 64;
constexpr std::array<std::string_view, 5> kKeys = {"", "ginger", "nausea", "zz", "ginger root"};

void read_rows(const ModuleFile& module) {
  for (const auto& table : module.tables) {
    if (!table) continue;
    const std::uint32_t rows = table->row_count();
    for (std::uint32_t row = 0; row < std::min(rows, kRowsPerTable); ++row) (void)read_row_bytes(module, *table, row);
    // The last row and three past the end: for 100 rows, 99, 100, 101 and 4294967295. With no
    // rows, the first wraps to that same largest value.
    for (const std::uint32_t row : {rows - 1, rows, rows + 1, ~std::uint32_t{0}}) (void)read_row_bytes(module, *table, row);
    for (const std::string_view key : kKeys) (void)find_row_by_key(module, *table, key);
  }
  // These ids are not held to any table's size, so a small module is also asked for entries it
  // does not have.
  for (std::uint32_t id = 0; id < kRowsPerTable; ++id) {
    (void)read_fact_row(module, id);
    (void)read_source_row(module, id);
    (void)find_first_fact_of_entity(module, id);
    (void)read_id_list(module, id, 16);
    (void)module.vocabulary_word(id);
  }
  (void)read_module_slug(module);
  (void)read_module_name(module);
  (void)parse_module_version(module);
}

}  // namespace

void fuzz_module_file(std::span<const std::uint8_t> data) {
  static const ModuleKey key = default_module_key();
  const auto module = open_module(scratch_module_file(data), key);
  if (!module) return;
  (void)verify_module_file(**module);
  // Runs whatever the verification gave, so that altered inputs with a wrong digest still reach
  // the row readers.
  read_rows(**module);
}

}  // namespace tolvaran::fuzz

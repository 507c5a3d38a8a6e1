/*
 * Turns module descriptions into .qem images in memory, and lists of rows into single enciphered
 * table sections, for tests to write into their folders. A raw table is enciphered before the
 * module around it is built, so the description that takes it must carry kFixedSalt; with another
 * salt the reader would derive a different key.
 */
#pragma once
// Small modules built with the module writer, written into a per-test folder.
#include <gtest/gtest.h>

#include <fstream>

#include "src/modules/module_file.h"
#include "tests/support/herbs_module.h"
#include "tests/support/temp_folder.h"
#include "tools/qem_writer/module_builder.h"
#include "tools/qem_writer/signing_seed.h"

namespace tolvaran::testing {

inline Ed25519Seed development_seed() {
  return writer::read_seed_file(TOLVARAN_FIXTURES_DIR "/development-signing-key.hex").value();
}

// A failed build marks the test as failed but does not stop it: the caller goes on with an empty
// image.
inline std::vector<std::uint8_t> build_image(const writer::ModuleDescription& description) {
  auto built = writer::build_module(description);
  EXPECT_TRUE(built.has_value()) << (built ? "" : built.error().message);
  return built ? built->image : std::vector<std::uint8_t>{};
}

}  // namespace tolvaran::testing

#include "src/modules/section_codec.h"
#include "tools/qem_writer/table_encoding.h"

namespace tolvaran::testing {

inline constexpr std::array<std::uint8_t, 16> kFixedSalt = {7, 7, 7, 7, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// A table section holding exactly `rows` (one block), for a description whose salt is kFixedSalt.
inline writer::RawSection raw_table(std::uint16_t id, const std::vector<std::vector<std::uint8_t>>& rows,
                                    bool key_sorted) {
  const Key32 key = derive_section_key(default_module_key(), kFixedSalt);
  const auto blocks = writer::string_blocks(rows, writer::BlockCut{.rows_per_block = 1000, .target_bytes = 0});
  auto table = writer::encode_table(id, blocks, key_sorted, writer::TableCipher{.section_key = key, .level = 3, .dictionary = {}});
  EXPECT_TRUE(table.has_value());
  // The row count is that of the input even when encoding failed and the bytes are empty.
  return {id, table ? table->bytes : std::vector<std::uint8_t>{}, rows.size()};
}

}  // namespace tolvaran::testing

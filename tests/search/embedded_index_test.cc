/*
 * Checks the lookup of a search index embedded as section 11 of a module file. The result has two
 * layers: an error for a damaged file, and inside a success an optional that is empty when the
 * file simply has no index. Images come from HandModule and HandTable, whose fields can be set to
 * contradict the real layout, so each test breaks one rule of an otherwise valid image. Ranges in
 * the table count from the section start, but the ones returned count from the file start.
 */
#include "src/search/embedded_index.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/search/hand_module.h"

namespace tolvaran::testing {
namespace {

TEST(EmbeddedIndex, ReadsTheTableAsLaidOut) {
  const auto file = HandModule{.section = sample_table().bytes()}.bytes();
  auto found = find_embedded_index(file);
  ASSERT_TRUE(found.has_value()) << found.error().message;
  ASSERT_TRUE(found->has_value());
  const QemFileTable& files = **found;
  // The section starts at 160; its header takes 16 bytes and the four entries 4 * 18 plus 35 bytes
  // of names, 123 in all. The payload therefore starts at 283 and the later meta.json at 286.
  const std::uint64_t payload = HandModule::kSectionOffset + sample_table().payload_start();
  ASSERT_EQ(files.size(), 3u);
  // The later of the two meta.json entries counts.
  EXPECT_EQ(files.at("meta.json").start, payload + 3);
  EXPECT_EQ(files.at("meta.json").length, 7u);
  EXPECT_EQ(files.at("empty.bin").length, 0u);
  EXPECT_EQ(files.at("tail.bin").start + files.at("tail.bin").length, file.size());
}

// Absence is a success with an empty optional, so callers can tell a module without an index from
// a damaged one. 127 bytes is one short of the header, and changing byte 5 turns the magic QEMOD2
// into QEMOD1.
TEST(EmbeddedIndex, FilesWithoutAnIndexHaveNone) {
  const auto module_without_11 = HandModule{.section_id = 10, .section = sample_table().bytes()}.bytes();
  auto not_a_module = HandModule{.section = sample_table().bytes()}.bytes();
  not_a_module[5] = '1';
  const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> cases = {
      {"shorter than a header", std::vector<std::uint8_t>(127, 0)},
      {"no module magic", not_a_module},
      {"empty directory", HandModule{.directory_count = 0, .section = sample_table().bytes()}.bytes()},
      {"no section 11", module_without_11},
  };
  for (const auto& [label, file] : cases) {
    auto found = find_embedded_index(file);
    ASSERT_TRUE(found.has_value()) << label << ": " << found.error().message;
    EXPECT_FALSE(found->has_value()) << label;
  }
}

TEST(EmbeddedIndex, DamagedDirectoriesAndTablesAreErrors) {
  // Each case starts from a fresh sample table, so a change cannot leak into the next one.
  const auto table_with = [](const std::function<void(HandTable&)>& change) {
    HandTable table = sample_table();
    change(table);
    return HandModule{.section = table.bytes()}.bytes();
  };
  const auto module_with = [](const std::function<void(HandModule&)>& change) {
    HandModule module{.section = sample_table().bytes()};
    change(module);
    return module.bytes();
  };
  // Several cases sit one step past a limit: 1025 entries, 4097 files, a 15-byte section for a
  // 16-byte header. 1024 directory entries are allowed as a count, but at 32 bytes each they run
  // past this small file. In the overflow case the stored offset becomes 2^64 - 2; adding the
  // length 4 wraps to 2, so a check that simply compares start + length with the size would let it
  // through.
  const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> cases = {
      {"1025 directory entries", module_with([](HandModule& m) { m.directory_count = 1025; })},
      {"31-byte directory entries", module_with([](HandModule& m) { m.entry_size = 31; })},
      {"directory entry past the file", module_with([](HandModule& m) { m.directory_count = 1024; })},
      {"section one byte past the file", module_with([](HandModule& m) { m.section_length = m.section.size() + 1; })},
      {"section shorter than its header", module_with([](HandModule& m) { m.section.resize(15); })},
      {"wrong magic", table_with([](HandTable& t) { t.magic = "QEIY"; })},
      {"version 2", table_with([](HandTable& t) { t.version = 2; })},
      {"4097 files", table_with([](HandTable& t) { t.file_count = 4097; })},
      {"table longer than the section", table_with([](HandTable& t) { t.table_length = 1000; })},
      {"more entries declared than present", table_with([](HandTable& t) { t.file_count = 40; })},
      {"file one byte past the section", table_with([](HandTable& t) { t.entries[3].length = 5; })},
      {"file offset overflows", table_with([](HandTable& t) { t.entries[3].offset = ~std::uint64_t{0} - 1 - t.payload_start(); })},
      {"name with a slash", table_with([](HandTable& t) { t.entries[1].name = "seg/ment"; })},
      {"name with a backslash", table_with([](HandTable& t) { t.entries[1].name = "seg\\ment"; })},
      {"empty name", table_with([](HandTable& t) { t.entries[1].name = ""; })},
      {"name not UTF-8", table_with([](HandTable& t) { t.entries[1].name = "\xff.bin"; })},
      {"no meta.json", table_with([](HandTable& t) { t.entries[0].name = t.entries[2].name = "meta.jsn"; })},
  };
  for (const auto& [label, file] : cases) {
    auto found = find_embedded_index(file);
    EXPECT_FALSE(found.has_value()) << label;
  }
}

// The first loop covers every shorter length, including an empty section. The second flips the top
// bit of one byte at a time, which makes small lengths and offsets large and ASCII names invalid
// as UTF-8.
TEST(EmbeddedIndex, CutOrFlippedTablesNeverReadOutsideTheFile) {
  const auto section = sample_table().bytes();
  // The last file ends the section, so every shorter section breaks a rule.
  for (std::size_t cut = 0; cut < section.size(); ++cut) {
    const std::vector<std::uint8_t> prefix(section.begin(), section.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_FALSE(find_embedded_index(HandModule{.section = prefix}.bytes()).has_value()) << cut;
  }
  for (std::size_t at = 0; at < section.size(); ++at) {
    auto flipped = section;
    flipped[at] ^= 0x80;
    const auto file = HandModule{.section = flipped}.bytes();
    const auto found = find_embedded_index(file);
    // A flip may be reported as an error or leave no index, and both are fine. Flips in the
    // payload leave the table readable; whatever is still returned must lie within the file.
    if (!found || !found->has_value()) continue;
    for (const auto& [name, range] : **found) EXPECT_TRUE(range_fits(range.start, range.length, file.size())) << at;
  }
}

}  // namespace
}  // namespace tolvaran::testing

// Opening module files: header and directory checks, section refusals and accepted edge cases,
// on images built by the module writer and patched.
#include <gtest/gtest.h>

#include "base/bytes/byte_reader.h"
#include "tests/modules/reader/module_fixture.h"
#include "src/modules/section_codec.h"
#include "tools/qem_writer/byte_writer.h"
#include "tools/qem_writer/section_encoding.h"

namespace tolvaran::testing {
namespace {

using Image = std::vector<std::uint8_t>;

// Takes the image the writer makes from a small sample description, changes it, and checks whether
// open_module refuses it and with what message. Changes go in at one of two points: in the
// description before the build, for missing or replaced sections, or in the finished bytes, for
// header, directory and index fields. Each image is written as m.qem in the test's folder and
// opened from there, so one path() prefixes the expected messages. error_of gives "(opened)" for
// an image that was accepted, so an unexpected success shows up as a plain text mismatch.
class OpenModuleTest : public TempFolderTest {
 protected:
  Result<ModuleHandle> open(const Image& image) { return open_module(write("m.qem", image), default_module_key()); }
  std::string error_of(const Image& image) {
    auto module = open(image);
    return module ? std::string("(opened)") : module.error().message;
  }
  std::string path() const { return (folder_ / "m.qem").string(); }
};

// A section payload as the writer stores it: compressed, framed and enciphered.
writer::RawSection compressed_section(std::uint16_t id, std::string_view content, const writer::ModuleDescription& description) {
  // This build serves only to learn the salt. The payload is enciphered under a key that depends
  // on it, so the build that takes the section must end up with the same salt.
  const auto salt = writer::build_module(description).value().salt;
  auto bytes = writer::encode_compressed_section(id, writer::as_bytes(content), default_module_key(), salt).value();
  return {id, std::move(bytes), 0};
}

TEST_F(OpenModuleTest, HeaderRefusals) {
  const Image good = build_image(herbs_description());
  Image old_magic = good;
  old_magic[5] = '1';
  // 127 bytes is one short of the smallest header. The old magic is still there, so the expected
  // "file too small" shows that size is checked before magic.
  Image short_old(old_magic.begin(), old_magic.begin() + 127);
  Image foreign = good;
  foreign[0] = 'X';
  Image padded = good;
  padded.push_back(0);
  Image stride_small = good;
  writer::store_le(stride_small, qem::kDirectoryEntrySizeOffset, 31, 4);
  Image directory_past_end = good;
  // Leaves 31 bytes up to the file's end, one fewer than a single 32-byte entry needs.
  writer::store_le(directory_past_end, qem::kDirectoryOffsetOffset, good.size() - 31, 8);
  Image directory_overflow = good;
  // The offset is 2^64 - 11, so adding one 32-byte entry wraps round to 21, which a plain "offset
  // + size <= file size" test would accept.
  writer::store_le(directory_overflow, qem::kDirectoryOffsetOffset, ~std::uint64_t{0} - 10, 8);

  const struct {
    const char* what;
    Image image;
    std::string message;
  } cases[] = {
      {"empty", {}, path() + ": file too small"},
      {"127 bytes", Image(good.begin(), good.begin() + 127), path() + ": file too small"},
      {"old format", old_magic, path() + ": old module format (v1). Recompile it with Modbake.bat"},
      {"old format, short", short_old, path() + ": file too small"},
      {"other magic", foreign, path() + ": not a Tolvaran module"},
      {"padded", padded, path() + ": truncated or padded (size does not match header)"},
      {"stride below 32", stride_small, path() + ": directory out of bounds"},
      {"directory past end", directory_past_end, path() + ": directory out of bounds"},
      {"directory offset overflows", directory_overflow, path() + ": directory out of bounds"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.image), c.message) << c.what;
}

TEST_F(OpenModuleTest, SectionRangeMustLieInsideFile) {
  auto built = writer::build_module(herbs_description()).value();
  // Looks for the section that reaches farthest into the file, since the order of the list need
  // not be the order of the bytes.
  const writer::SectionPlacement* last = &built.sections.back();
  for (const auto& s : built.sections)
    if (s.offset + s.length > last->offset + last->length) last = &s;
  Image image = built.image;
  const std::uint64_t to_end = image.size() - last->offset;
  // In a directory entry the section's offset is at byte 8, its length at 16 and its row count at
  // 24.
  writer::store_le(image, last->entry_offset + 16, to_end, 8);  // ends exactly at the file's end
  EXPECT_TRUE(open(image).has_value()) << error_of(image);
  writer::store_le(image, last->entry_offset + 16, to_end + 1, 8);
  EXPECT_EQ(error_of(image), path() + ": section out of bounds");
  // The length is still to_end + 1, so the sum wraps to exactly to_end, a value inside the file.
  writer::store_le(image, last->entry_offset + 8, ~std::uint64_t{0}, 8);  // offset + length overflows
  EXPECT_EQ(error_of(image), path() + ": section out of bounds");
}

TEST_F(OpenModuleTest, SectionRefusals) {
  const writer::ModuleDescription base = herbs_description();
  // Each call changes a fresh copy of base, so one case's damage never reaches the next.
  auto with = [&](auto change) {
    writer::ModuleDescription description = base;
    change(description);
    return build_image(description);
  };
  const Image no_metadata = with([](auto& s) { s.omitted_sections = {1}; });
  const Image no_statements = with([](auto& s) { s.omitted_sections = {5}; });
  // Three raw bytes cannot even hold the 4-byte size prefix.
  const Image tiny_relations = with([](auto& s) { s.section_overrides = {{2, {1, 2, 3}, 0}}; });
  const Image bad_json = with([&](auto& s) { s.section_overrides = {compressed_section(1, "{not json", base)}; });
  const Image bad_relations = with([&](auto& s) { s.section_overrides = {compressed_section(2, "[", base)}; });
  // Vocabulary of 2 words whose second one claims 5 bytes where 2 are left.
  const Image vocabulary = with([&](auto& s) {
    // The literal is split because "a" and "b" are hex digits and would be read into the escapes
    // before them. The length 9 is given because the count contains zero bytes: 4 for the count, 2
    // for the first word, 3 for the cut-off one.
    s.section_overrides = {compressed_section(3, std::string("\x02\x00\x00\x00\x01" "a" "\x05" "bc", 9), base)};
  });
  // A size prefix and no frame, enciphered: fails in the decompressor.
  const auto salt = writer::build_module(base).value().salt;
  // encipher_section takes the derived key, whereas encode_compressed_section takes the module key
  // and the salt.
  const Key32 key = derive_section_key(default_module_key(), salt);
  const Image prefix_only =
      with([&](auto& s) { s.section_overrides = {{1, writer::encipher_section(1, std::vector<std::uint8_t>(4), key), 0}}; });
  // 0x10000001 is one byte over 256 MiB. The message expected is "is damaged", not a
  // decompressor's text as for prefix_only, so the declared size alone is refused.
  const std::vector<std::uint8_t> too_big = {0x01, 0x00, 0x00, 0x10, 0x28, 0xb5, 0x2f, 0xfd};  // declares 0x10000001
  const Image damaged = with([&](auto& s) { s.section_overrides = {{3, writer::encipher_section(3, too_big, key), 0}}; });
  const std::vector<std::uint8_t> bad_dictionary = {0x37, 0xA4, 0x30, 0xEC, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const Image dictionary =
      with([&](auto& s) { s.section_overrides = {{4, writer::encipher_section(4, bad_dictionary, key), 0}}; });

  EXPECT_EQ(error_of(no_metadata), path() + ": section 1 missing");
  EXPECT_EQ(error_of(no_statements), path() + ": section 5 missing");
  EXPECT_EQ(error_of(tiny_relations), path() + ": section 2 too small");
  EXPECT_EQ(error_of(damaged), path() + ": section 3 is damaged");
  EXPECT_EQ(error_of(vocabulary), path() + ": vocabulary out of bounds");
  // Only the start is compared here and below, because the rest is the wording of the library that
  // failed.
  EXPECT_TRUE(error_of(dictionary).starts_with(path() + ": text dictionary: ")) << error_of(dictionary);
  EXPECT_TRUE(error_of(bad_json).starts_with(path() + ": metadata: ")) << error_of(bad_json);
  EXPECT_TRUE(error_of(bad_relations).starts_with(path() + ": relations: ")) << error_of(bad_relations);
  const std::string decompressor = error_of(prefix_only);
  EXPECT_TRUE(decompressor.starts_with(path() + ": section 1: ")) << decompressor;
  EXPECT_GT(decompressor.size(), (path() + ": section 1: ").size());
}

TEST_F(OpenModuleTest, TableIndexRefusals) {
  auto built = writer::build_module(herbs_description()).value();
  const writer::SectionPlacement* names = built.section(qem::kEntityNameSection);
  ASSERT_NE(names, nullptr);

  Image rows_mismatch = built.image;
  // The directory now claims one row more than the index accounts for.
  writer::store_le(rows_mismatch, names->entry_offset + 24, names->row_count + 1, 8);
  Image short_length = built.image;
  writer::store_le(short_length, names->offset, 3, 4);
  Image long_length = built.image;
  // The index follows its own 4-byte length field, so 4 + (length - 3) ends one byte past the
  // section.
  writer::store_le(long_length, names->offset, names->length - 3, 4);
  Image scrambled = built.image;
  // Bytes 0 to 3 hold the index length and 4 to 7 the index's size prefix, so this is the prefix's
  // top byte, where bit 0x20 is worth 512 MiB.
  scrambled[names->offset + 7] ^= 0x20;  // the index declares more than 256 MiB

  for (const Image* image : {&rows_mismatch, &short_length, &long_length, &scrambled})
    EXPECT_EQ(error_of(*image), path() + ": section 8 index is damaged");
}

TEST_F(OpenModuleTest, ReadsHeaderAndSmallSections) {
  auto module = open(build_image(herbs_description()));
  ASSERT_TRUE(module) << module.error().message;
  const ModuleFile& m = **module;
  EXPECT_EQ(m.version_text, "1.2.0");
  EXPECT_EQ(m.build_date, "2000-02-29");  // display time of the long header
  EXPECT_EQ(m.build_time, 1700000000u);
  EXPECT_EQ(m.fact_count, 3u);
  EXPECT_EQ(m.entity_count, 3u);
  EXPECT_EQ(m.source_count, 2u);
  EXPECT_EQ(m.relation_names, (std::vector<std::string>{"TREATS_CONDITION", "CONTAINS"}));
  EXPECT_EQ(m.relation_surfaces[0], (std::vector<std::string>{"treats", "helps with"}));
  EXPECT_EQ(m.metadata.json().at("module_slug"), "herbs");
  EXPECT_FALSE(m.is_signed);
  // Opening does not check the digest or signature; the status stays like this until
  // verify_module_file runs.
  EXPECT_EQ(m.signature_status(), ModuleSignatureStatus::kUnchecked);
  for (std::size_t slot = 0; slot < qem::kGroupKeyTable; ++slot) EXPECT_TRUE(m.tables[slot]) << slot;
  // Word numbers start at 1. Number 0 and numbers past the end read as empty instead of failing.
  EXPECT_EQ(m.vocabulary_word(0), "");
  EXPECT_EQ(m.vocabulary_word(m.vocabulary_word_count + 1), "");
}

TEST_F(OpenModuleTest, HeaderForms) {
  const struct {
    const char* what;
    bool long_form;
    std::uint16_t header_length;
    std::uint16_t major, minor, patch;
    const char* version;
    const char* date;
  } cases[] = {
      {"long", true, 160, 1, 2, 0, "1.2.0", "2000-02-29"},
      {"long, no version", true, 160, 0, 0, 0, "", "2000-02-29"},
      {"long bytes, short length field", true, 159, 1, 2, 0, "", "2023-11-14"},
      {"short", false, 128, 0, 0, 0, "", "2023-11-14"},
  };
  for (const auto& c : cases) {
    writer::ModuleDescription description = herbs_description();
    description.header.long_form = c.long_form;
    description.header.header_length = c.header_length;
    description.header.version_major = c.major;
    description.header.version_minor = c.minor;
    description.header.version_patch = c.patch;
    auto module = open(build_image(description));
    ASSERT_TRUE(module) << c.what << ": " << module.error().message;
    EXPECT_EQ((*module)->version_text, c.version) << c.what;
    EXPECT_EQ((*module)->build_date, c.date) << c.what;
  }
}

TEST_F(OpenModuleTest, AcceptedOddities) {
  // Directory entries 40 bytes apart.
  writer::ModuleDescription wide = herbs_description();
  // The reader must step by the stored entry size; steps of 32 would land inside entries.
  wide.header.directory_entry_size = 40;
  EXPECT_TRUE(open(build_image(wide)).has_value());

  // A repeated id: the later entry's range is used.
  writer::ModuleDescription repeated = herbs_description();
  repeated.extra_sections = {compressed_section(3, std::string("\x01\x00\x00\x00\x03xyz", 8), repeated)};
  auto module = open(build_image(repeated));
  ASSERT_TRUE(module) << module.error().message;
  EXPECT_EQ((*module)->vocabulary_word_count, 1u);
  EXPECT_EQ((*module)->vocabulary_word(1), "xyz");

  // More words declared than present: the missing ones read as empty. A 4-byte vocabulary that
  // declares 4,294,967,295 words opens at once and holds no words.
  writer::ModuleDescription overcounted = herbs_description();
  overcounted.section_overrides = {compressed_section(3, std::string("\xff\xff\xff\xff", 4), overcounted)};
  module = open(build_image(overcounted));
  ASSERT_TRUE(module) << module.error().message;
  // The count stays as declared although no spans exist, so code that walks the words must not
  // rely on it as the size of vocabulary_spans.
  EXPECT_EQ((*module)->vocabulary_word_count, 0xFFFFFFFFu);
  EXPECT_TRUE((*module)->vocabulary_spans.empty());
  EXPECT_EQ((*module)->vocabulary_word(5), "");

  // A damaged optional table is left out silently.
  writer::ModuleDescription damaged_group = herbs_description();
  damaged_group.always_write_optional_tables = true;
  // Read as an index length, the first four bytes give 0x04030201, about 67 million, in a section
  // of 8 bytes. The same fault in section 8 refuses the whole module.
  damaged_group.section_overrides = {{13, {1, 2, 3, 4, 5, 6, 7, 8}, 0}};
  module = open(build_image(damaged_group));
  ASSERT_TRUE(module) << module.error().message;
  EXPECT_FALSE((*module)->tables[qem::kGroupTable]);
  EXPECT_TRUE((*module)->tables[qem::kGroupKeyTable]);
}

TEST_F(OpenModuleTest, MinimalFileFailsOnMissingMetadata) {
  Image image(128, 0);
  std::copy(qem::kMagic.begin(), qem::kMagic.end(), image.begin());
  // Without the matching size the file would be refused as truncated or padded. The zeroed
  // directory fields describe no entries and pass the bounds check, so the first required section
  // is what fails.
  writer::store_le(image, qem::kFileSizeOffset, 128, 8);
  EXPECT_EQ(error_of(image), path() + ": section 1 missing");
}

TEST_F(OpenModuleTest, OtherModuleKeyFailsCleanly) {
  ModuleKey other = default_module_key();
  other.constant[0] ^= 1;
  auto module = open_module(write("m.qem", build_image(herbs_description())), other);
  ASSERT_FALSE(module);
  // The header and directory are read without the key, so the first failure is in section 1. How
  // the wrongly deciphered bytes fail there is left open.
  EXPECT_TRUE(module.error().message.starts_with(path() + ": section 1")) << module.error().message;
}

TEST_F(OpenModuleTest, MissingFile) {
  auto module = open_module(folder_ / "absent.qem", default_module_key());
  ASSERT_FALSE(module);
  // Here the path follows "open ", unlike the refusals above, and the ending is the system's own
  // error text.
  EXPECT_EQ(module.error().message, "open " + (folder_ / "absent.qem").string() + ": No such file or directory");
}

}  // namespace
}  // namespace tolvaran::testing

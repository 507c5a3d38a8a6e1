// The writer's output read back with the plain decoder: header, directory, sealing, the
// whole sections and the string tables.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "base/crypto/ed25519.h"
#include "src/modules/section_codec.h"
#include "tests/tools/module_decoder.h"
#include "tests/tools/qem_writer/small_module.h"
#include "tools/qem_writer/module_builder.h"
#include "tools/qem_writer/signing_seed.h"

namespace tolvaran::testing {
namespace {

using namespace std::string_literals;
using writer::build_module;
using writer::BuiltModule;
using writer::ModuleDescription;

// Builds modules from small_module() and changed copies of it, then reads the image back through
// fixed header offsets and the plain decoder instead of relying on what the builder reports. Where
// the builder does report something, such as placements, ids or the vocabulary, it is compared
// with the bytes. Reading follows the dependencies: the section key opens the sections, the
// dictionary in section 4 is needed for the tables when one was trained, and the vocabulary in
// section 3 turns statement rows into text. Further tests cover signing, hand-made sections,
// refused descriptions and repeatable output.
BuiltModule build(const ModuleDescription& description) {
  auto built = build_module(description);
  EXPECT_TRUE(built) << built.error().message;
  return built ? std::move(*built) : BuiltModule{};
}

std::vector<std::string> texts(const std::vector<ByteVector>& rows) {
  std::vector<std::string> out;
  for (const auto& row : rows) out.push_back(as_text(row));
  return out;
}

// Makes an expected row from text and trailing bytes. For example, "curcuma" with the tail {0, 4}
// is the name, a NUL and entity id 4.
ByteVector text_row(std::string_view text, std::initializer_list<std::uint8_t> tail) {
  ByteVector row(text.begin(), text.end());
  row.insert(row.end(), tail);
  return row;
}

TEST(ModuleBuilder, WritesLongHeaderAndContiguousDirectory) {
  ModuleDescription description = small_module();
  // A fixed salt with sixteen different bytes, so a shifted or reversed copy in the header would
  // show.
  description.header.salt = std::array<std::uint8_t, 16>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  // Leaves bit 0 clear, because that bit marks a signed file.
  description.header.extra_flags = 0x04;
  const BuiltModule built = build(description);
  const Bytes image = built.image;

  EXPECT_EQ(as_text(image.first(8)), std::string("QEMOD2\0\0", 8));
  EXPECT_EQ(load_u16_le(&image[10]), 160);
  EXPECT_EQ(image[12], 0x04);  // not signed
  EXPECT_EQ(load_u64_le(&image[16]), image.size());
  EXPECT_EQ(load_u64_le(&image[24]), 160u);
  EXPECT_EQ(load_u32_le(&image[36]), 32u);
  EXPECT_EQ(load_u64_le(&image[40]), 5u);  // facts
  EXPECT_EQ(load_u64_le(&image[48]), 6u);  // entities, with those only facts and aliases name
  EXPECT_EQ(load_u64_le(&image[64]), 2u);  // sources
  EXPECT_TRUE(std::equal(image.begin() + 72, image.begin() + 88, description.header.salt->begin()));
  EXPECT_EQ(load_u64_le(&image[88]), 1740830400u);
  EXPECT_EQ(load_u16_le(&image[128]), 1);
  EXPECT_EQ(load_u16_le(&image[130]), 2);
  EXPECT_EQ(load_u16_le(&image[132]), 3);
  // The display time differs from the build time at byte 88, so swapping the two fields would
  // fail.
  EXPECT_EQ(load_u64_le(&image[136]), 1740000000u);

  // Required sections, then groups and summaries; no search index was given.
  const auto directory = read_directory(image);
  std::vector<std::uint16_t> ids;
  for (const auto& entry : directory) ids.push_back(entry.id);
  EXPECT_EQ(ids, (std::vector<std::uint16_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14}));
  // Section data starts right behind the directory: with 13 entries that is 160 + 13 * 32 = 576.
  std::uint64_t next = 160 + 32 * directory.size();
  ASSERT_EQ(built.sections.size(), directory.size());
  for (std::size_t i = 0; i < directory.size(); ++i) {
    // Sections follow each other without gaps, in directory order. Section 4 is empty here, so
    // section 5 starts at the same offset.
    EXPECT_EQ(directory[i].offset, next) << "section " << directory[i].id;
    EXPECT_EQ(built.sections[i].offset, directory[i].offset);
    EXPECT_EQ(built.sections[i].length, directory[i].length);
    EXPECT_EQ(built.sections[i].row_count, directory[i].row_count);
    next += directory[i].length;
  }
  // The last section ends exactly at the end of the file, as there is no signature.
  EXPECT_EQ(next, image.size());
  EXPECT_EQ(built.section_key, derive_section_key(default_module_key(), built.salt));
}

// One header shape with the values expected in the file. An empty header_length lets the writer
// store the true length; a given one changes only the stored number.
struct HeaderCase {
  const char* name;
  bool long_form;
  std::optional<std::uint16_t> header_length;
  std::uint32_t entry_size;
  std::uint16_t expected_length;
  std::uint64_t expected_directory;
};

class HeaderForms : public ::testing::TestWithParam<HeaderCase> {};

// The directory must follow the header bytes that were really written, whatever length the header
// claims. In long_bytes_short_length the header says 128, yet the directory starts at 160.
TEST_P(HeaderForms, PlacesDirectoryAfterTheWrittenHeader) {
  const HeaderCase& c = GetParam();
  ModuleDescription description = small_module();
  description.header.long_form = c.long_form;
  description.header.header_length = c.header_length;
  description.header.directory_entry_size = c.entry_size;
  const BuiltModule built = build(description);
  const Bytes image = built.image;
  EXPECT_EQ(load_u16_le(&image[10]), c.expected_length);
  EXPECT_EQ(load_u64_le(&image[24]), c.expected_directory);
  EXPECT_EQ(load_u32_le(&image[36]), c.entry_size);
  if (!c.long_form) {
    EXPECT_EQ(load_u16_le(&image[128]), 1) << "the directory's first id follows at once";
  }
  // Entries are entry_size apart and the padding is zero.
  for (const auto& place : built.sections) {
    // Only entries wider than 32 bytes have padding. With 40 the loop checks bytes 32 to 39 of
    // each entry; with 32 it does not run.
    for (std::uint64_t i = 32; i < c.entry_size; ++i) EXPECT_EQ(image[place.entry_offset + i], 0);
  }
  // Decoding a section shows that a reader can follow the directory in every one of these shapes.
  EXPECT_EQ(as_text(decode_section(image, 1, built.section_key, true)), description.metadata);
}

INSTANTIATE_TEST_SUITE_P(
    ModuleBuilder, HeaderForms,
    ::testing::Values(HeaderCase{"long", true, std::nullopt, 32, 160, 160},
                      HeaderCase{"short", false, std::nullopt, 32, 128, 128},
                      HeaderCase{"long_bytes_short_length", true, 128, 32, 128, 160},
                      HeaderCase{"wide_entries", true, std::nullopt, 40, 160, 160}),
    [](const auto& info) { return std::string(info.param.name); });

// Reads two hex digits per key byte from a string fixed at compile time. A string too short for
// the key makes substr or stoi throw.
Ed25519PublicKey publisher_key() {
  Ed25519PublicKey key;
  const std::string hex = TOLVARAN_PUBLISHER_KEY_HEX;
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
  return key;
}

Ed25519Seed development_seed() {
  auto seed = writer::read_seed_file(TOLVARAN_FIXTURES_DIR "/development-signing-key.hex");
  EXPECT_TRUE(seed) << seed.error().message;
  return seed ? *seed : Ed25519Seed{};
}

// Recomputes the digest without the writer's own sealing code. The end is passed in so that a
// signature can be left out.
Digest32 independent_digest(Bytes image, std::size_t end) {
  ByteVector copy(image.begin(), image.begin() + end);
  std::fill(copy.begin() + 96, copy.begin() + 128, 0);
  return blake3_hash(copy);
}

TEST(ModuleBuilder, DigestCoversFileWithDigestZeroed) {
  const BuiltModule built = build(small_module());
  EXPECT_EQ(built.image[12] & 1, 0);
  const Digest32 digest = independent_digest(built.image, built.image.size());
  EXPECT_TRUE(std::equal(digest.begin(), digest.end(), built.image.begin() + 96));
}

// The size field counts the signature, but the digest stops 64 bytes before the end.
TEST(ModuleBuilder, SignedFileEndsWithSignatureOfDigest) {
  ModuleDescription description = small_module();
  description.signing_seed = development_seed();
  const BuiltModule built = build(description);
  const Bytes image = built.image;
  EXPECT_EQ(image[12] & 1, 1);
  EXPECT_EQ(load_u64_le(&image[16]), image.size());
  const std::size_t end = image.size() - 64;
  EXPECT_EQ(built.sections.back().offset + built.sections.back().length, end) << "no section covers the signature";

  const Digest32 digest = independent_digest(image, end);
  EXPECT_TRUE(std::equal(digest.begin(), digest.end(), image.begin() + 96));
  Ed25519Signature signature;
  std::copy(image.end() - 64, image.end(), signature.begin());
  EXPECT_TRUE(ed25519_verify_strict(publisher_key(), digest, signature));
  // Ties the seed file to the compiled-in public key. The two must change together, or the
  // signature check above fails too.
  EXPECT_EQ(ed25519_public_key_from_seed(development_seed()), publisher_key());
}

TEST(ModuleBuilder, WholeSectionsHoldMetadataRelationsVocabularyAndDictionary) {
  const ModuleDescription description = small_module();
  const BuiltModule built = build(description);
  const Key32& key = built.section_key;

  EXPECT_EQ(as_text(decode_section(built.image, 1, key, true)), description.metadata);

  const auto relations = nlohmann::json::parse(as_text(decode_section(built.image, 2, key, true)));
  // Names keep the order of the description, and a relation's position is the number fact rows
  // use: TREATS is 0 and CONTAINS is 1.
  EXPECT_EQ(relations["names"], nlohmann::json({"TREATS", "CONTAINS"}));
  // The surfaces run parallel to the names. nlohmann reads a braced list as an object when each
  // element is a pair starting with a string; {"contains"} has one item, so this stays an array. A
  // second surface there would change the meaning of the expected value.
  EXPECT_EQ(relations["surfaces"], nlohmann::json({{"treats", "helps with"}, {"contains"}}));

  const auto words = vocabulary_words(decode_section(built.image, 3, key, true));
  EXPECT_EQ(words, built.vocabulary);
  // Most frequent first: "." ends every statement; "Ginger", "eases", "inflammation" and
  // "Turmeric" appear twice, every other word once.
  EXPECT_EQ(words.at(0), ".");
  // Both uses of "Ginger" must share one vocabulary entry.
  EXPECT_EQ(std::count(words.begin(), words.end(), "Ginger"), 1);
  // "." holds position 0, so the four words used twice fill positions 1 to 4. Their order among
  // themselves is left open.
  for (const char* frequent : {"Ginger", "eases", "inflammation", "Turmeric"}) {
    EXPECT_LT(std::find(words.begin(), words.end(), frequent) - words.begin(), 5) << frequent;
  }

  EXPECT_EQ(find_section(built.image, 4)->length, 0u) << "no dictionary asked for";
}

// Follows a statement all the way back: section 4 gives the dictionary, which decodes the rows of
// section 5, whose word numbers are looked up in section 3.
TEST(ModuleBuilder, StatementsReadBackThroughTheVocabulary) {
  ModuleDescription description = small_module();
  description.dictionary = writer::DictionaryMode::kTrained;
  const BuiltModule built = build(description);
  ASSERT_FALSE(built.dictionary.empty());
  EXPECT_EQ(decode_section(built.image, 4, built.section_key, false), built.dictionary);

  const auto words = vocabulary_words(decode_section(built.image, 3, built.section_key, true));
  const auto rows = table_rows(decode_table(built.image, 5, built.section_key, built.dictionary));
  ASSERT_EQ(rows.size(), description.facts.size());
  for (std::size_t input = 0; input < description.facts.size(); ++input) {
    // Rows are in fact id order while the description is in input order, so fact_ids translates
    // between them: input fact 0 is row 3.
    EXPECT_EQ(join_statement(rows[built.fact_ids[input]], words), description.facts[input].statement);
  }
}

// These tables are sorted by key bytes and carry the first key of each block, which lets a reader
// choose a block without decoding it.
TEST(ModuleBuilder, KeySortedStringTables) {
  const BuiltModule built = build(small_module());
  const Key32& key = built.section_key;

  const auto names = decode_table(built.image, 8, key);
  EXPECT_EQ(texts(table_rows(names)),
            (std::vector<std::string>{"curcumin", "ginger", "inflammation", "nausea", "turmeric", "zinc"}));
  ASSERT_EQ(names.first_keys.size(), 1u);
  EXPECT_EQ(as_text(names.first_keys[0]), "curcumin");
  // An entity's id is its row number in the sorted name table, so one new name shifts the ids of
  // the names after it.
  for (const auto& [name, id] : built.entity_ids) EXPECT_EQ(as_text(table_rows(names)[id]), name);

  const auto surfaces = decode_table(built.image, 9, key);
  // Each row is a surface, a NUL and an entity id: "curcuma" leads to 4, turmeric, and "zingiber
  // officinale" to 1, ginger. The NUL marks where the key ends, which is why names and surfaces
  // holding one are refused.
  EXPECT_EQ(table_rows(surfaces), (std::vector<ByteVector>{text_row("curcuma", {0, 4}), text_row("zinc oxide", {0, 5}),
                                                           text_row("zingiber officinale", {0, 1})}));
  EXPECT_EQ(as_text(surfaces.first_keys.at(0)), "curcuma");

  const auto group_keys = decode_table(built.image, 12, key);
  // One row for each grouped fact: its id as eight digits, a NUL and the group number. Facts 1 and
  // 2 both belong to group 0. Leading zeros make byte order agree with number order.
  EXPECT_EQ(table_rows(group_keys),
            (std::vector<ByteVector>{text_row("00000001", {0, 0}), text_row("00000002", {0, 0})}));
  EXPECT_EQ(as_text(group_keys.first_keys.at(0)), "00000001");

  const auto summaries = decode_table(built.image, 14, key);
  // The s suffix keeps the text behind the embedded NUL, where a plain C string would stop.
  EXPECT_EQ(texts(table_rows(summaries)),
            (std::vector<std::string>{"p\x1Fginger\x1Fnausea\0{\"s\":[]}"s,
                                      "t\x1Fginger\x1F" "does\0{\"s\":[[\"Ginger eases nausea.\",[1]]]}"s}));
}

// Rows here are found by number, so no first keys are stored. In section 10 the row is an entity
// id and the bytes list the facts with that object, each after the first as the gap to the one
// before: inflammation, entity 2, has facts 2 and 4, stored as 2, 2. Entities that are no fact's
// object keep an empty row so the numbering holds.
TEST(ModuleBuilder, RowTablesByIdWithoutFirstKeys) {
  const BuiltModule built = build(small_module());
  const Key32& key = built.section_key;

  const auto sources = decode_table(built.image, 7, key);
  EXPECT_EQ(sources.first_keys_flag, 0);
  // The title and the locator are separated by a NUL, which is written even when the locator is
  // empty, as in the second row.
  EXPECT_EQ(table_rows(sources),
            (std::vector<ByteVector>{text_row("\x00\x00Ginger review\0https://example.org/ginger"s, {}),
                                     text_row("\x01\x00Spice handbook"s, {0})}));

  // Facts with an object, by fact id: 1 -> nausea, 2 -> inflammation, 3 -> curcumin, 4 -> inflammation.
  EXPECT_EQ(table_rows(decode_table(built.image, 10, key)),
            (std::vector<ByteVector>{{3}, {}, {2, 2}, {1}, {}, {}}));

  // A group row is its statement, a NUL and the member ids themselves, 1 and 2. Stored as gaps,
  // the second would be 1.
  EXPECT_EQ(table_rows(decode_table(built.image, 13, key)), (std::vector<ByteVector>{text_row("Ginger helps.", {0, 1, 2})}));
}

// With no groups or summaries their sections are left out of the directory altogether, unless the
// description asks for them to be written anyway.
TEST(ModuleBuilder, OptionalSectionsFollowTheDescription) {
  ModuleDescription description = small_module();
  description.groups.clear();
  description.summaries.clear();
  description.search_index = ByteVector{'i', 'n', 'd', 'e', 'x'};
  BuiltModule built = build(description);
  EXPECT_EQ(built.section(12), nullptr);
  EXPECT_EQ(built.section(14), nullptr);
  const auto* index = built.section(11);
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(as_text(Bytes(built.image).subspan(index->offset, index->length)), "index") << "stored plain";

  description.always_write_optional_tables = true;
  built = build(description);
  for (const std::uint16_t id : {12, 13, 14}) {
    ASSERT_NE(built.section(id), nullptr) << id;
    // A forced table is still readable: one row boundary at 0 and no blocks.
    const auto table = decode_table(built.image, id, built.section_key);
    EXPECT_EQ(table.first_rows, std::vector<std::uint32_t>{0});
    EXPECT_TRUE(table.blocks.empty());
  }
}

// Lets tests make files the writer would not produce by itself: a section left out, one with
// replaced bytes, and entries added behind the normal ones even when their id is taken or unknown.
TEST(ModuleBuilder, OmissionsOverridesAndExtraEntries) {
  ModuleDescription description = small_module();
  description.omitted_sections = {9};
  description.section_overrides = {{2, {0xAA, 0xBB}, 0}};
  description.extra_sections = {{1, {0x01}, 7}, {99, {}, 0}};
  const BuiltModule built = build(description);

  std::vector<std::uint16_t> ids;
  for (const auto& entry : read_directory(built.image)) ids.push_back(entry.id);
  EXPECT_EQ(ids, (std::vector<std::uint16_t>{1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 13, 14, 1, 99}));
  const auto* relations = built.section(2);
  EXPECT_EQ(relations->length, 2u);
  EXPECT_EQ(built.image[relations->offset], 0xAA);
  EXPECT_EQ(built.section(1)->row_count, 7u) << "the last entry with an id is the one that counts";
  // Leaving out section 9 makes twelve regular entries, so the added entry for id 1 is the
  // thirteenth, at 160 + 12 * 32 = 544.
  EXPECT_EQ(built.section(1)->entry_offset, 160u + 12 * 32);
}

// One change that makes a good description fail. A plain function pointer is enough because the
// lambdas in the table capture nothing.
struct RefusalCase {
  const char* name;
  void (*change)(ModuleDescription&);
  const char* message;
};

class Refusals : public ::testing::TestWithParam<RefusalCase> {};

// small_module() builds without error, so the one change is the reason for the refusal, and the
// message fragment confirms that it is the intended one.
TEST_P(Refusals, NameTheProblem) {
  ModuleDescription description = small_module();
  GetParam().change(description);
  const auto built = build_module(description);
  ASSERT_FALSE(built);
  EXPECT_NE(built.error().message.find(GetParam().message), std::string::npos) << built.error().message;
}

// Values lie close to the limits: 5 is the first missing fact among five, and 31 is one below the
// smallest entry size. NaN needs its own case because it compares false with everything, so a
// check for "below 0 or above 1" would let it pass. Strings with a NUL inside are given with their
// length, or they would be cut short. Unprintable bytes must appear escaped in messages, such as
// \xff and \x1f.
INSTANTIATE_TEST_SUITE_P(
    ModuleBuilder, Refusals,
    ::testing::Values(
        RefusalCase{"unknown_relation", [](ModuleDescription& s) { s.facts[1].relation = "CURES"; }, "unknown relation \"CURES\""},
        RefusalCase{"confidence_above_one", [](ModuleDescription& s) { s.facts[0].confidence = 1.01; }, "not between 0 and 1"},
        RefusalCase{"confidence_nan", [](ModuleDescription& s) { s.facts[0].confidence = std::nan(""); }, "not between 0 and 1"},
        RefusalCase{"duplicate_relation", [](ModuleDescription& s) { s.relations.push_back({"TREATS", {}}); }, "listed twice"},
        RefusalCase{"nul_in_entity", [](ModuleDescription& s) { s.entities.push_back(std::string("a\0b", 3)); }, "NUL"},
        RefusalCase{"nul_in_surface", [](ModuleDescription& s) { s.aliases.push_back({std::string("x\0", 2), "zinc"}); }, "NUL"},
        RefusalCase{"nul_in_summary_key", [](ModuleDescription& s) { s.summaries[0].key += '\0'; }, "NUL"},
        RefusalCase{"nul_in_source_title", [](ModuleDescription& s) { s.sources[0].title += '\0'; }, "NUL"},
        RefusalCase{"statement_not_utf8", [](ModuleDescription& s) { s.facts[1].statement = "Ginger \xFF eases."; },
                    "fact 1: the statement \"Ginger \\xff eases.\" is not valid UTF-8"},
        RefusalCase{"surface_twice", [](ModuleDescription& s) { s.aliases.push_back({"curcuma", "ginger"}); },
                    "surface \"curcuma\" is given twice"},
        RefusalCase{"summary_key_twice", [](ModuleDescription& s) { s.summaries.push_back({"p\x1Fginger\x1Fnausea", "{}"}); },
                    "summary key \"p\\x1fginger\\x1fnausea\" is given twice"},
        RefusalCase{"group_member_missing", [](ModuleDescription& s) { s.groups[0].members.push_back(5); }, "no fact 5"},
        RefusalCase{"fact_in_two_groups", [](ModuleDescription& s) { s.groups.push_back({"Again.", {3}}); }, "already in a group"},
        RefusalCase{"narrow_directory_entries", [](ModuleDescription& s) { s.header.directory_entry_size = 31; }, "below 32"},
        RefusalCase{"signed_flag_on_tiny_image",
                    [](ModuleDescription& s) {
                      // Starts from an empty description, because the groups, summaries and names
                      // of small_module() would add sections.
                      s = ModuleDescription{};
                      s.header.long_form = false;
                      s.header.extra_flags = 1;
                      // With the short header and every section left out, just 128 bytes remain.
                      // The signed flag then promises a 64-byte signature that does not fit behind
                      // the header.
                      s.omitted_sections = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
                    },
                    "too short"}),
    [](const auto& info) { return std::string(info.param.name); });

// No salt is given here, so the equal images also show that the writer's own choice of salt is
// repeatable.
TEST(ModuleBuilder, SameDescriptionGivesSameBytesAndOtherKeysOtherBytes) {
  const ModuleDescription description = small_module();
  const BuiltModule first = build(description);
  EXPECT_EQ(build(description).image, first.image);

  ModuleKey other = default_module_key();
  // One changed bit in the module key must be enough to give another section key.
  other.constant[0] ^= 1;
  auto built = build_module(description, other);
  ASSERT_TRUE(built);
  // The salt comes out the same under another key, so the difference in the section key is due to
  // the module key alone.
  EXPECT_EQ(built->salt, first.salt);
  EXPECT_NE(built->section_key, first.section_key);
  // The second module is complete in itself: it decodes with its own section key to the same
  // metadata.
  EXPECT_EQ(as_text(decode_section(built->image, 1, built->section_key, true)), description.metadata);
}

}  // namespace
}  // namespace tolvaran::testing

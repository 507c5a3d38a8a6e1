// Tables stored in raw zstd frames: the frames themselves, modules read through the module
// reader to the same rows whatever the frame kind and block size, and how descriptions and
// command lines choose the storage.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "base/compress/zstd.h"
#include "src/modules/module_file.h"
#include "src/modules/row_lookups.h"
#include "src/modules/section_codec.h"
#include "tests/support/temp_folder.h"
#include "tools/qem_writer/description_json.h"
#include "tools/qem_writer/module_builder.h"
#include "tools/qem_writer/raw_frame.h"
#include "tools/qem_writer/table_option.h"

namespace tolvaran::testing {
namespace {

// The product alone would repeat every 256 bytes; adding i / 7 shifts the sequence so that 128 KiB
// blocks differ and a repeated or swapped one shows. Byte 0 is 0, while byte 131072, the first of
// a second block, is 36.
std::vector<std::uint8_t> pattern(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + i / 7);
  return bytes;
}

// The sizes where the frame header changes its size field (1, 2 and 4 bytes) and where the
// content needs a second or third 128 KiB block.
TEST(RawFrame, DecodesToItsContentAtEverySize) {
  auto plain = ZstdDecompressor::create();
  const std::vector<std::uint8_t> dictionary_content = pattern(2000);
  auto with_dictionary = ZstdDecompressor::with_dictionary(dictionary_content);
  ASSERT_TRUE(plain && with_dictionary);
  // The 2-byte size field stores the size less 256, so it covers 256 to 65535 + 256 = 65791, and
  // 65792 is the first size to need 4 bytes.
  for (const std::size_t size : {0, 1, 255, 256, 257, 65791, 65792, 131072, 131073, 300000}) {
    const std::vector<std::uint8_t> content = pattern(size);
    const std::vector<std::uint8_t> frame = writer::zstd_raw_frame(content);
    // The 9 bytes are the magic (4), the descriptor (1) and the widest size field needed here (4);
    // each block adds a 3-byte header. For 300000 the bound allows 300000 / 131072 + 1 = 3 blocks,
    // so 300018 bytes.
    EXPECT_LE(frame.size(), size + 9 + 3 * (size / 131072 + 1)) << size;
    EXPECT_EQ(zstd_frame_content_size(frame).value(), size);
    // Raw blocks refer to no earlier data, so a context that holds a dictionary must give the same
    // bytes as one without. Both contexts serve all the sizes in turn, so nothing may carry over
    // from one frame to the next.
    for (ZstdDecompressor* context : {&*plain, &*with_dictionary}) {
      auto decoded = context->decompress(frame, size);
      ASSERT_TRUE(decoded) << size << ": " << decoded.error().message;
      EXPECT_EQ(*decoded, content) << size;
      // A limit one byte short must make decoding fail. Size 0 has no shorter limit, so the size >
      // 0 term lets that case pass.
      EXPECT_FALSE(context->decompress(frame, size == 0 ? 0 : size - 1) && size > 0) << size << ": bound kept";
    }
  }
}

// Facts with long statements, so that the statement table alone passes 128 KiB and one block
// of it needs several raw blocks in its frame.
writer::ModuleDescription varied_module() {
  writer::ModuleDescription description;
  description.metadata = R"({"module_slug":"varied","module_name":"Varied"})";
  description.relations = {{"LINKS_TO", {"links to"}}, {"PART_OF", {"is part of"}}};
  for (int i = 0; i < 120; ++i) {
    description.sources.push_back({fmt::format("Source {}", i % 7), fmt::format("https://example.org/{}", i)});
  }
  // Facts i and i + 150 share subject, relation and object but differ in their numbers and words,
  // so a thing is the subject of two facts. Dropping the object at multiples of 5 also keeps
  // things from linking to themselves, since 7i and i agree modulo 150 only at multiples of 25.
  for (int i = 0; i < 300; ++i) {
    std::string statement = fmt::format("Thing {} links to thing {}:", i % 150, (i * 7) % 150);
    // A word takes about 5.6 bytes with its space, so a statement has some 1,400 bytes of text and
    // the 300 together about 420 KB.
    for (int w = 0; w < 250; ++w) statement += fmt::format(" w{}", (i * 31 + w * 17) % 3000);
    description.facts.push_back({fmt::format("thing {:03}", i % 150), i % 3 == 0 ? "PART_OF" : "LINKS_TO",
                                 i % 5 == 0 ? std::nullopt : std::optional(fmt::format("thing {:03}", (i * 7) % 150)),
                                 (i % 11) / 10.0, static_cast<std::uint8_t>(i % 4), static_cast<std::uint32_t>(i % 120),
                                 statement + "."});
  }
  for (int i = 0; i < 150; i += 3) description.aliases.emplace_back(fmt::format("alias {}", i), fmt::format("thing {:03}", i));
  description.groups = {{"Things link.", {0, 1, 2}}};
  // The literal is split before "does" because a \x escape takes in every hex digit that follows,
  // and "d" is one.
  description.summaries = {{"t\x1Fthing 001\x1F" "does", R"({"s":[]})"}};
  description.dictionary = writer::DictionaryMode::kTrained;
  return description;
}

// Everything the row lookups give, as one text.
std::string read_everything(const ModuleFile& module, const writer::ModuleDescription& description) {
  std::string out;
  // A failed lookup leaves a marker instead of stopping, here and in the loops below. All the
  // markers begin with "<n", which the storage test searches for, so a new one must begin that way
  // too.
  const auto row = [&](qem::TableSlot slot, std::uint32_t id) {
    const auto bytes = read_row_bytes(module, *module.table(slot), id);
    out += bytes ? *bytes : std::string("<none>");
    out += '\n';
  };
  // This counts fact ids, not input positions, so the text follows the module's own order.
  for (std::uint32_t fact = 0; fact < description.facts.size(); ++fact) {
    row(qem::kStatementTable, fact);
    const auto f = read_fact_row(module, fact);
    if (!f) {
      out += "<no fact>\n";
      continue;
    }
    out += fmt::format("{} {} {} {} {} {}\n", f->subject_id, f->relation_index, f->object_id, f->confidence, f->source_id,
                       f->evidence);
  }
  for (std::uint32_t source = 0; source < description.sources.size(); ++source) {
    const auto s = read_source_row(module, source);
    out += s ? s->title + " | " + s->locator + "\n" : "<no source>\n";
  }
  for (std::uint32_t entity = 0; entity < module.entity_count; ++entity) {
    row(qem::kEntityNameTable, entity);
    row(qem::kIdListTable, entity);
    out += fmt::format("first fact {}\n", find_first_fact_of_entity(module, entity));
  }
  // Aliases are found by key rather than by row number, which also exercises the search across
  // block boundaries.
  for (const auto& [surface, entity] : description.aliases) {
    const auto found = find_row_by_key(module, *module.table(qem::kSurfaceTable), surface);
    out += found ? found->second : std::string("<no surface>");
    out += '\n';
  }
  // Row 0 is enough for these two tables, as varied_module gives one group and one summary.
  row(qem::kGroupTable, 0);
  row(qem::kSummaryTable, 0);
  return out;
}

// The type of every block of every frame in the table (0 raw, 1 RLE, 2 compressed).
std::vector<int> zstd_block_types(const writer::BuiltModule& built, std::uint16_t section_id) {
  std::vector<int> types;
  const writer::SectionPlacement* section = built.section(section_id);
  for (std::size_t k = 0; k < section->blocks.size(); ++k) {
    const auto& placement = section->blocks[k];
    // This copies the block, so removing the keystream leaves the built image as it was for
    // writing to disk.
    std::vector<std::uint8_t> block(built.image.begin() + static_cast<std::ptrdiff_t>(placement.offset),
                                    built.image.begin() + static_cast<std::ptrdiff_t>(placement.offset + placement.length));
    // The keystream depends on the section id and the block's index within its section, so k must
    // count from the section's first block. It covers the size prefix as well, hence the call on
    // the whole block before any byte is read.
    apply_keystream(built.section_key, section_id, static_cast<std::uint32_t>(k), block);
    const std::uint8_t descriptor = block.at(8);  // after the size prefix and the frame magic
    // A single-segment frame has no window byte but does have a content size, so size code 0 then
    // means 1 byte instead of none.
    const bool single_segment = (descriptor & 0x20) != 0;
    const std::size_t content_size_bytes[] = {single_segment ? 1u : 0u, 2, 4, 8};
    const std::size_t dictionary_id_bytes[] = {0, 1, 2, 4};
    // This skips the optional header fields to reach the first block header. A descriptor of 0x60,
    // for example, is single-segment with size code 1 and no dictionary id, so the blocks start at
    // 9 + 0 + 0 + 2 = 11.
    std::size_t at = 9 + (single_segment ? 0 : 1) + dictionary_id_bytes[descriptor & 3] +
                     content_size_bytes[descriptor >> 6];
    for (bool last = false; !last;) {
      // The header is 3 bytes, little-endian: bit 0 marks the last block, bits 1 and 2 hold the
      // type and the rest the size. A last raw block of 100 bytes has 100 * 8 + 1 = 801, stored as
      // 21 03 00 in hex.
      const std::uint32_t header = block.at(at) | block.at(at + 1) << 8 | block.at(at + 2) << 16;
      last = (header & 1) != 0;
      const int type = (header >> 1) & 3;
      types.push_back(type);
      // An RLE block stores a single byte whatever its size field says, as that field gives the
      // repeated length.
      at += 3 + (type == 1 ? 1 : header >> 3);
    }
  }
  return types;
}

class TableStorage : public TempFolderTest {};

TEST_F(TableStorage, RawTablesReadThroughTheReaderLikeCompressedOnes) {
  const writer::ModuleDescription compressed = varied_module();
  auto reference_built = writer::build_module(compressed);
  ASSERT_TRUE(reference_built) << reference_built.error().message;
  auto reference_module = open_module(write("compressed.qem", reference_built->image), default_module_key());
  ASSERT_TRUE(reference_module) << reference_module.error().message;
  const std::string expected = read_everything(**reference_module, compressed);
  // Without this check, a row that fails to read in both modules would compare equal and go
  // unnoticed.
  ASSERT_EQ(expected.find("<n"), std::string::npos) << "every row of the compressed module reads";
  EXPECT_FALSE(reference_built->dictionary.empty());

  // These are section ids. The options test below ties 5 to statements, 6 to facts, 7 to sources,
  // 10 to id lists and 14 to summaries; 9 is the surface table.
  const std::uint16_t tables[] = {5, 6, 7, 8, 9, 10, 12, 13, 14};
  // The sizes run from one row per block, at 1 byte, to the whole statement table in one block, at
  // 1 MiB.
  for (const std::size_t block_bytes : {std::size_t{1}, std::size_t{100}, std::size_t{1024}, std::size_t{1} << 20}) {
    SCOPED_TRACE(fmt::format("raw blocks of {} bytes", block_bytes));
    writer::ModuleDescription raw = compressed;
    for (const std::uint16_t id : tables) raw.tables[id] = {writer::FrameKind::kRaw, std::nullopt, block_bytes};
    auto built = writer::build_module(raw);
    ASSERT_TRUE(built) << built.error().message;
    // The description still asks for a trained dictionary, so the raw storage of the statements
    // must override that.
    EXPECT_TRUE(built->dictionary.empty()) << "raw statements train no dictionary";
    for (const std::uint16_t id : tables) {
      for (const int type : zstd_block_types(*built, id)) EXPECT_EQ(type, 0) << "section " << id;
    }
    if (block_bytes == 1) {
      EXPECT_EQ(built->section(5)->blocks.size(), compressed.facts.size());
    }
    // A zstd block holds at most 128 KiB, so the single table block here has to be a frame of
    // several raw blocks.
    if (block_bytes == std::size_t{1} << 20) {
      EXPECT_EQ(built->section(5)->blocks.size(), 1u);
      EXPECT_GE(zstd_block_types(*built, 5).size(), 2u) << "one frame of several raw blocks";
    }
    auto module = open_module(write(fmt::format("raw-{}.qem", block_bytes), built->image), default_module_key());
    ASSERT_TRUE(module) << module.error().message;
    EXPECT_EQ(read_everything(**module, raw), expected);
  }

  // The default storage: some tables raw, the sources at a fast level, the rest as before.
  writer::ModuleDescription mixed = compressed;
  mixed.tables = writer::default_table_storage();
  auto built = writer::build_module(mixed);
  ASSERT_TRUE(built) << built.error().message;
  // One compressed block is enough, since a zstd encoder may store a block raw where compression
  // gains nothing.
  const auto types = zstd_block_types(*built, 9);
  EXPECT_NE(std::find(types.begin(), types.end(), 2), types.end()) << "the surface table stays compressed";
  auto module = open_module(write("mixed.qem", built->image), default_module_key());
  ASSERT_TRUE(module) << module.error().message;
  EXPECT_EQ(read_everything(**module, mixed), expected);
}

TEST(TableStorageOptions, DescriptionsAndCommandLinesNameTables) {
  // Naming one table replaces that table's entry and leaves the other defaults in place.
  auto defaults = writer::parse_module_description(R"({"tables": {"facts": {"frame": "zstd", "level": 5}}})", ".");
  ASSERT_TRUE(defaults) << defaults.error().message;
  writer::TableStorageMap expected = writer::default_table_storage();
  expected[6] = {writer::FrameKind::kCompressed, 5, std::nullopt};
  // The size is compared first because the loop visits expected ids only and would miss an extra
  // table, while operator[] would quietly add an absent one.
  ASSERT_EQ(defaults->tables.size(), expected.size());
  for (const auto& [id, storage] : expected) {
    EXPECT_EQ(defaults->tables[id].frame, storage.frame) << id;
    EXPECT_EQ(defaults->tables[id].level, storage.level) << id;
    EXPECT_EQ(defaults->tables[id].block_bytes, storage.block_bytes) << id;
  }
  auto summaries = writer::parse_module_description(R"({"tables": {"summaries": {"frame": "raw", "block_bytes": 512}}})", ".");
  ASSERT_TRUE(summaries) << summaries.error().message;
  EXPECT_EQ(summaries->tables[14].frame, writer::FrameKind::kRaw);
  EXPECT_EQ(summaries->tables[14].block_bytes, 512u);

  const struct {
    std::string_view json;
    std::string_view message;
  } bad_descriptions[] = {
      {R"({"tables": {"vocabulary": {}}})", "tables.vocabulary: not a table name"},
      {R"({"tables": {"facts": {"frame": "lz4"}}})", "tables.facts.frame: expected \"zstd\" or \"raw\""},
      {R"({"tables": {"facts": {"frame": "raw", "level": 3}}})", "tables.facts.level: a raw frame has no level"},
      {R"({"tables": {"facts": {"size": 3}}})", "tables.facts.size: unknown member"},
  };
  for (const auto& c : bad_descriptions) {
    auto parsed = writer::parse_module_description(c.json, ".");
    ASSERT_FALSE(parsed) << c.json;
    // The message need only occur somewhere in the error, so text around it may change.
    EXPECT_NE(parsed.error().message.find(c.message), std::string::npos) << parsed.error().message;
  }

  // An option reads as table=frame, then a level directly after zstd, then a comma and the block
  // size. A part left out must come back as nullopt, not as a number.
  const struct {
    std::string_view text;
    std::uint16_t id;
    writer::FrameKind frame;
    std::optional<int> level;
    std::optional<std::size_t> block_bytes;
  } options[] = {
      {"statements=raw,1024", 5, writer::FrameKind::kRaw, std::nullopt, 1024},
      {"facts=zstd9,4096", 6, writer::FrameKind::kCompressed, 9, 4096},
      {"sources=zstd1", 7, writer::FrameKind::kCompressed, 1, std::nullopt},
      {"id_lists=zstd", 10, writer::FrameKind::kCompressed, std::nullopt, std::nullopt},
  };
  for (const auto& c : options) {
    auto parsed = writer::parse_table_option(c.text);
    ASSERT_TRUE(parsed) << c.text << ": " << parsed.error().message;
    EXPECT_EQ(parsed->first, c.id) << c.text;
    EXPECT_EQ(parsed->second.frame, c.frame) << c.text;
    EXPECT_EQ(parsed->second.level, c.level) << c.text;
    EXPECT_EQ(parsed->second.block_bytes, c.block_bytes) << c.text;
  }
  // Levels 0 and 23 lie just outside zstd's 1 to 22. The last three cases are block sizes that are
  // empty, zero or not all digits.
  for (const std::string_view bad : {"facts", "vocabulary=raw", "facts=lz4", "facts=zstd0", "facts=zstd23", "facts=raw,",
                                     "facts=raw,0", "facts=raw,1k"}) {
    EXPECT_FALSE(writer::parse_table_option(bad)) << bad;
  }
}

}  // namespace
}  // namespace tolvaran::testing

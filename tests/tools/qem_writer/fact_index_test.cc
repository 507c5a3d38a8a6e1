// The search index the writer embeds: section 11's byte layout, the index folder and the
// command-line switches.
#include <gtest/gtest.h>

#include <cstring>

#include "base/bytes/byte_reader.h"
#include "src/modules/module_file.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/qem_writer/small_module.h"
#include "tools/qem_writer/build_arguments.h"
#include "tools/qem_writer/fact_index.h"
#include "tools/qem_writer/module_builder.h"

namespace tolvaran::testing {
namespace {

// Builds modules with an embedded search index and checks the index at each stage: the documents
// made from the facts, the file table in section 11, the folder written beside the module and the
// switches that control it. This helper turns a description into a BuiltModule; on failure it
// records the error and returns an empty result, so callers assert on what they need before going
// on. Tests that open or write files use a temporary folder, while the others work on bytes in
// memory. Document and fact numbers are the same, which ties the index to the fact table.
writer::BuiltModule build(writer::ModuleDescription description) {
  auto built = writer::build_module(description);
  EXPECT_TRUE(built.has_value()) << (built ? "" : built.error().message);
  return built ? std::move(*built) : writer::BuiltModule{};
}

// Walks the section by hand and compares it with the files the builder reports. The layout is a
// 16-byte head, then one table entry per file, with offsets counted from the start of the section.
TEST(FactIndex, SectionElevenHoldsTheIndexFilesInTheTableLayout) {
  writer::ModuleDescription description = small_module();
  description.index_facts = true;
  const writer::BuiltModule built = build(description);
  ASSERT_TRUE(built.index.has_value());
  const auto& files = built.index->files;
  ASSERT_FALSE(files.empty());
  EXPECT_EQ(files[0].name, "meta.json");
  const writer::SectionPlacement* placement = built.section(11);
  ASSERT_NE(placement, nullptr);
  // The bytes are taken straight from the image with no key or decoding, so the index must be
  // stored plain.
  const Bytes section = Bytes(built.image).subspan(placement->offset, placement->length);

  ASSERT_GE(section.size(), 16u);
  EXPECT_EQ(std::memcmp(section.data(), "QEIX", 4), 0);
  EXPECT_EQ(load_u32_le(section.data() + 4), 1u);
  EXPECT_EQ(load_u32_le(section.data() + 8), files.size());
  // An entry takes 18 bytes besides its name: 2 for the name length, 8 for the offset and 8 for
  // the length. "meta.json" has 9 characters, so its entry takes 27 bytes and the next one starts
  // at 16 + 27 = 43.
  std::uint64_t table_length = 0;
  for (const auto& file : files) table_length += 18 + file.name.size();
  EXPECT_EQ(load_u32_le(section.data() + 12), table_length);

  std::uint64_t at = 16;
  for (const auto& file : files) {
    const std::uint16_t name_length = read_u16_le(section, at).value();
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(section.data() + at + 2), name_length), file.name);
    const std::uint64_t offset = read_u64_le(section, at + 2 + name_length).value();
    const std::uint64_t length = read_u64_le(section, at + 10 + name_length).value();
    // Must hold before the comparison below, which forms iterators from offset and length and
    // would leave the section if they were wrong.
    ASSERT_TRUE(range_fits(offset, length, section.size())) << file.name;
    EXPECT_TRUE(std::equal(file.bytes.begin(), file.bytes.end(), section.begin() + offset, section.begin() + offset + length))
        << file.name;
    at += 18 + name_length;
  }
}

// A document's position must equal its fact id, not the fact's place in the description. Input
// fact 2 gets id 0 and therefore has to be document 0.
TEST(FactIndex, DocumentsFollowFactIds) {
  const writer::ModuleDescription description = small_module();
  const auto ids = writer::assign_ids(description).value();
  const auto documents = writer::fact_documents(description, ids);
  ASSERT_EQ(documents.size(), 5u);
  // Fact id 0 is "Curcumin is yellow.", which has neither relation nor object.
  const auto texts_of = [&](std::size_t doc, orvalin::Field field) {
    std::vector<std::string> texts;
    for (const auto& value : documents[doc].values()) {
      if (value.field == field) texts.push_back(std::get<std::string>(value.value));
    }
    return texts;
  };
  EXPECT_EQ(texts_of(0, 0), std::vector<std::string>{"Curcumin is yellow."});
  EXPECT_TRUE(texts_of(0, 2).empty());
  EXPECT_TRUE(texts_of(0, 3).empty());
  EXPECT_EQ(texts_of(3, 1), std::vector<std::string>{"turmeric"});
  EXPECT_EQ(texts_of(3, 2), std::vector<std::string>{"curcumin"});
  EXPECT_EQ(texts_of(3, 3), std::vector<std::string>{"CONTAINS"});
  EXPECT_EQ(texts_of(3, 4), std::vector<std::string>{"fact"});
  EXPECT_EQ(texts_of(3, 5), std::vector<std::string>{"turmeric"});
  // Each document ends with its own number in field 6, so a search hit can be led back to the fact
  // id.
  for (std::size_t doc = 0; doc < documents.size(); ++doc) {
    const auto& last = documents[doc].values().back();
    EXPECT_EQ(last.field, 6u);
    EXPECT_EQ(std::get<std::uint64_t>(last.value), doc);
  }
}

// Indexes of several modules are opened side by side, so each needs segment ids of its own; the
// same description still builds the same bytes.
TEST(FactIndex, SegmentIdsFollowTheContent) {
  // Takes the description by value, so switching the index on does not change the caller's copy.
  const auto indexed = [](writer::ModuleDescription description) {
    description.index_facts = true;
    return build(std::move(description));
  };
  const writer::BuiltModule first = indexed(small_module());
  const writer::BuiltModule again = indexed(small_module());
  ASSERT_TRUE(first.index && again.index);
  ASSERT_EQ(first.index->segment_ids.size(), 1u);
  // Comparing whole images also rules out a clock or random value anywhere in the build, not just
  // in the segment ids.
  EXPECT_EQ(first.image, again.image);
  EXPECT_EQ(first.index->segment_ids, again.index->segment_ids);

  // Each variant changes one thing only: a statement, the metadata, or the object of a fact whose
  // statement stays the same. The id has to react to each of them, so it cannot rest on the
  // statements alone.
  writer::ModuleDescription other_statement = small_module();
  other_statement.facts[2].statement = "Curcumin is orange.";
  writer::ModuleDescription other_metadata = small_module();
  other_metadata.metadata = R"({"module_slug":"other","module_name":"Other"})";
  writer::ModuleDescription other_object = small_module();
  other_object.facts[1].object = "inflammation";
  for (const writer::ModuleDescription& other : {other_statement, other_metadata, other_object}) {
    const writer::BuiltModule built = indexed(other);
    ASSERT_TRUE(built.index);
    ASSERT_EQ(built.index->segment_ids.size(), 1u);
    EXPECT_NE(built.index->segment_ids[0], first.index->segment_ids[0]) << other.metadata;
  }
}

class FactIndexFolder : public TempFolderTest {};

// Covers both settings of the index, and an index over no facts at all, where section 11 must
// still be present.
TEST_F(FactIndexFolder, ModulesOpenWithAndWithoutTheIndex) {
  struct Case {
    const char* label;
    bool index;
    bool facts;
  };
  for (const Case& c : {Case{"indexed", true, true}, Case{"not indexed", false, true}, Case{"indexed, no facts", true, false}}) {
    writer::ModuleDescription description = small_module();
    description.index_facts = c.index;
    // Groups go with the facts, because a group naming a fact that does not exist makes the build
    // fail.
    if (!c.facts) {
      description.facts.clear();
      description.groups.clear();
    }
    const writer::BuiltModule built = build(description);
    EXPECT_EQ(built.section(11) != nullptr, c.index) << c.label;
    EXPECT_EQ(built.index.has_value(), c.index) << c.label;
    const auto path = write(std::string(c.label) + ".qem", built.image);
    // The default key fits because build() passes no key of its own.
    auto module = open_module(path, default_module_key());
    EXPECT_TRUE(module.has_value()) << c.label << ": " << (module ? "" : module.error().message);
    // A failed open is recorded above and skipped here, so the remaining cases still run.
    if (module) {
      EXPECT_EQ((*module)->fact_count, description.facts.size()) << c.label;
    }
  }
}

TEST_F(FactIndexFolder, WritesEveryFileBesideTheModule) {
  writer::ModuleDescription description = small_module();
  description.index_facts = true;
  const writer::BuiltModule built = build(description);
  const auto folder = writer::index_folder_for(folder_ / "tiny.qem");
  EXPECT_EQ(folder, folder_ / "tiny.index");
  ASSERT_TRUE(writer::write_index_folder(folder, *built.index).has_value());
  // Reads each file back from disk and compares it with the bytes the builder kept in memory, the
  // same ones that went into section 11.
  for (const auto& file : built.index->files) EXPECT_EQ(read(folder / file.name), file.bytes) << file.name;

  // The leading dot of ".hidden" starts a name and not an extension, so ".index" is added at the
  // end. In "a.b.qem" only the last extension is replaced.
  EXPECT_EQ(writer::index_folder_for("modules/.hidden"), std::filesystem::path("modules/.hidden.index"));
  EXPECT_EQ(writer::index_folder_for("a.b.qem"), std::filesystem::path("a.b.index"));
}

// Switches may stand before or after the two paths. Asking for an index folder while turning the
// index off contradicts itself and is refused.
TEST(FactIndexArguments, TheIndexIsOnByDefault) {
  struct Case {
    std::vector<std::string_view> arguments;
    bool ok, index, folder;
  };
  const std::vector<Case> cases = {
      {{"in.json", "out.qem"}, true, true, false},
      {{"in.json", "out.qem", "--no-index"}, true, false, false},
      {{"--index-folder", "in.json", "out.qem"}, true, true, true},
      {{"in.json", "out.qem", "--no-index", "--index-folder"}, false, false, false},
  };
  for (const Case& c : cases) {
    const auto parsed = writer::parse_build_arguments(c.arguments);
    ASSERT_EQ(parsed.has_value(), c.ok) << c.arguments.size();
    // For a refused case there is no value to look into.
    if (!parsed) continue;
    EXPECT_EQ(parsed->index, c.index);
    EXPECT_EQ(parsed->index_folder, c.folder);
    EXPECT_EQ(parsed->output_path, "out.qem");
  }
}

}  // namespace
}  // namespace tolvaran::testing

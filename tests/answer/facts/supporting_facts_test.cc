// Supporting facts: statements rebuilt from vocabulary numbers, and whole records read from
// writer-built modules, with and without their sources.
#include "src/answer/facts/supporting_facts.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/answer/facts/fact_fixture.h"
#include "tests/modules/reader/module_fixture.h"

namespace tolvaran::testing {
namespace {

// A module holding only a vocabulary: words 1 to 10 as listed, an eleventh declared but absent.
std::shared_ptr<ModuleFile> vocabulary_module() {
  auto module = std::make_shared<ModuleFile>();
  const std::vector<std::string> words = {"a", "b", ",", "x", "y", "(", "3", "mg", "", "\xFF"};
  for (const std::string& word : words) {
    const auto start = static_cast<std::uint32_t>(module->vocabulary_bytes.size());
    module->vocabulary_bytes += word;
    module->vocabulary_spans.emplace_back(start, static_cast<std::uint32_t>(module->vocabulary_bytes.size()));
  }
  module->vocabulary_word_count = 11;
  return module;
}

TEST(RebuildStatement, JoinsWordsBySpacingRuleAndSkipsNonWords) {
  struct Case {
    std::string_view label;
    std::vector<std::uint8_t> numbers;  // the row's bytes
    std::string_view statement;
  };
  const Case cases[] = {
      {"0 is skipped without breaking the spacing", {1, 0, 2}, "a b"},
      {"comma attaches both ways", {4, 3, 5}, "x,y"},
      {"opening bracket attaches to the next word", {6, 1}, "(a"},
      {"digit then letters", {7, 8}, "3 mg"},
      {"punctuation first", {3, 1}, ",a"},
      {"empty word joins its neighbours", {1, 9, 2}, "ab"},
      {"declared but absent word reads empty", {1, 11, 2}, "ab"},
      {"beyond the declared count is skipped", {1, 12, 2}, "a b"},
      {"two-byte number beyond the vocabulary", {1, 0xC8, 0x01, 2}, "a b"},
      {"number cut off by the row's end ends there", {2, 0x81}, "b a"},
      {"invalid UTF-8 replaced", {1, 10}, "a\xEF\xBF\xBD"},
      {"empty row", {}, ""},
  };
  const auto module = vocabulary_module();
  for (const Case& c : cases) {
    const std::string row(c.numbers.begin(), c.numbers.end());
    EXPECT_EQ(rebuild_statement(*module, row), c.statement) << c.label;
  }
}

class BuildSupportingFactTest : public FactModulesTest {
 protected:
  static writer::ModuleDescription herbs() {
    writer::ModuleDescription description = fact_module("herbs", {
        {"ginger", "TREATS_CONDITION", "nausea", 0.8, 3, 0, "Ginger may ease nausea,(mostly)."},
        {"ginger", "CONTAINS", "gingerol", 1.0, 0, 1, "Ginger contains gingerol."},
        {"nausea", std::nullopt, std::nullopt, 0.0, 1, 7, "Nausea is common."},
    });
    description.sources = {{"Ginger review", " HTTPS://Example.org/Ginger "}, {"Notes", "see the notes"}};
    return description;
  }
};

TEST_F(BuildSupportingFactTest, ReadsEveryFieldWithItsSource) {
  load({herbs()});
  const auto fact = build_supporting_fact(kb_, 0, id(0), 2.5f, true);
  ASSERT_TRUE(fact);
  EXPECT_EQ(fact->module, "herbs notes");
  EXPECT_EQ(fact->statement, "Ginger may ease nausea,(mostly).");
  EXPECT_EQ(fact->subject, "ginger");
  EXPECT_EQ(fact->relation, "TREATS_CONDITION");
  EXPECT_EQ(fact->object, "nausea");
  EXPECT_EQ(fact->quote, "");
  EXPECT_EQ(fact->source, "Ginger review");
  EXPECT_EQ(fact->source_url, "HTTPS://Example.org/Ginger");  // trimmed, letter case kept
  EXPECT_EQ(fact->confidence, 204.0f / 255.0f);
  EXPECT_EQ(fact->score, 2.5f);
  EXPECT_EQ(fact->evidence, 3u);
}

TEST_F(BuildSupportingFactTest, MissingPiecesLeaveTextsEmpty) {
  load({herbs()});
  // A locator that is no web address; a stored evidence of 0.
  const auto contains = build_supporting_fact(kb_, 0, id(1), 0.0f, true);
  ASSERT_TRUE(contains);
  EXPECT_EQ(contains->source, "Notes");
  EXPECT_EQ(contains->source_url, "");
  EXPECT_EQ(contains->evidence, 1u);

  // No relation, no object, a source id past the source table.
  const auto common = build_supporting_fact(kb_, 0, id(2), 0.0f, true);
  ASSERT_TRUE(common);
  EXPECT_EQ(common->statement, "Nausea is common.");
  EXPECT_EQ(common->relation, "");
  EXPECT_EQ(common->object, "");
  EXPECT_EQ(common->source, "");

  // Without its source even a fact whose source row exists has none.
  const auto plain = build_supporting_fact(kb_, 0, id(0), 0.0f, false);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->source, "");
  EXPECT_EQ(plain->source_url, "");
  EXPECT_EQ(plain->statement, "Ginger may ease nausea,(mostly).");
}

TEST_F(BuildSupportingFactTest, NothingForAnUnknownModuleOrFact) {
  load({herbs()});
  EXPECT_FALSE(build_supporting_fact(kb_, 1, id(0), 0.0f, true));  // position == module count
  EXPECT_FALSE(build_supporting_fact(kb_, ~std::uint64_t{0}, id(0), 0.0f, true));
  EXPECT_FALSE(build_supporting_fact(kb_, 0, 3, 0.0f, true));  // past the fact table
  EXPECT_FALSE(build_supporting_fact(kb_, 0, 0xFFFFFFFF, 0.0f, true));
}

// A fact built without its source and given it afterwards is the fact built with it, for a
// web locator, a plain one and a source id past the table; the call fails where the build does.
TEST_F(BuildSupportingFactTest, AttachingTheSourceLaterGivesTheSameRecord) {
  load({herbs()});
  for (std::uint32_t i = 0; i < 3; ++i) {
    const auto with_source = build_supporting_fact(kb_, 0, id(i), 1.5f, true);
    auto later = build_supporting_fact(kb_, 0, id(i), 1.5f, false);
    ASSERT_TRUE(with_source && later) << i;
    ASSERT_TRUE(attach_fact_source(kb_, 0, id(i), *later)) << i;
    EXPECT_EQ(later->source, with_source->source) << i;
    EXPECT_EQ(later->source_url, with_source->source_url) << i;
    EXPECT_EQ(later->statement, with_source->statement) << i;
    EXPECT_EQ(later->evidence, with_source->evidence) << i;
  }
  SupportingFact untouched;
  untouched.source = "kept";
  EXPECT_FALSE(attach_fact_source(kb_, 1, id(0), untouched));
  EXPECT_FALSE(attach_fact_source(kb_, 0, 3, untouched));
  EXPECT_EQ(untouched.source, "kept");
}

TEST_F(BuildSupportingFactTest, FactWithoutStatementRowIsStillBuilt) {
  writer::ModuleDescription description = herbs();
  description.header.salt = kFixedSalt;
  // A statement table with one empty row: fact 0 has an empty row, the others none at all.
  description.section_overrides.push_back(raw_table(qem::kStatementSection, {{}}, false));
  load({description});
  for (std::uint32_t fact_id : {0u, 1u, 2u}) {
    const auto fact = build_supporting_fact(kb_, 0, fact_id, 1.0f, true);
    ASSERT_TRUE(fact) << fact_id;
    EXPECT_EQ(fact->statement, "") << fact_id;
    EXPECT_FALSE(fact->subject.empty()) << fact_id;
  }
}

}  // namespace
}  // namespace tolvaran::testing

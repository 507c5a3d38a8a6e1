// The demo description builds into a signed module whose content reads back as written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "base/crypto/ed25519.h"
#include "src/render/answer_layout.h"
#include "tests/tools/module_decoder.h"
#include "tools/qem_writer/module_builder.h"
#include "tools/qem_writer/signing_seed.h"
#include "tools/qem_writer/description_json.h"

namespace tolvaran::testing {
namespace {

TEST(DemoModule, BuildsSignedAndReadsBack) {
  auto description = writer::load_module_description(TOLVARAN_DEMO_DIR "/herbs-and-nutrients.json");
  ASSERT_TRUE(description) << description.error().message;
  auto seed = writer::read_seed_file(TOLVARAN_FIXTURES_DIR "/development-signing-key.hex");
  ASSERT_TRUE(seed) << seed.error().message;
  description->signing_seed = *seed;
  auto built = writer::build_module(*description);
  ASSERT_TRUE(built) << built.error().message;
  const Bytes image = built->image;
  const Key32& key = built->section_key;

  const auto metadata = nlohmann::json::parse(as_text(decode_section(image, 1, key, true)));
  EXPECT_EQ(metadata["module_slug"], "herbs-and-nutrients");
  EXPECT_EQ(metadata["module_name"], "Herbs and Nutrients");
  EXPECT_EQ(load_u16_le(&image[128]), 1);
  EXPECT_EQ(load_u16_le(&image[130]), 0);
  EXPECT_EQ(load_u16_le(&image[132]), 0);
  EXPECT_GE(built->entity_ids.size(), 12u);
  EXPECT_EQ(built->entity_ids.size(), description->entities.size()) << "every fact names a declared entity";

  // Signature over the digest, under the build's publisher key.
  Ed25519Signature signature;
  std::copy(image.end() - 64, image.end(), signature.begin());
  EXPECT_TRUE(ed25519_verify_strict(ed25519_public_key_from_seed(*seed), image.subspan(96, 32), signature));

  // Every statement reads back exactly.
  const auto words = vocabulary_words(decode_section(image, 3, key, true));
  const auto statements = table_rows(decode_table(image, 5, key, built->dictionary));
  ASSERT_EQ(statements.size(), description->facts.size());
  for (std::size_t input = 0; input < description->facts.size(); ++input) {
    EXPECT_EQ(join_statement(statements[built->fact_ids[input]], words), description->facts[input].statement);
  }

  // Sources use reserved example domains only.
  for (const auto& source : description->sources) {
    if (source.locator.empty()) continue;
    EXPECT_TRUE(source.locator.starts_with("https://example.org/") || source.locator.starts_with("https://example.com/") ||
                source.locator.starts_with("https://example.net/"))
        << source.locator;
  }

  // Summary sentences cite facts of this module.
  for (const auto& row : table_rows(decode_table(image, 14, key))) {
    const auto nul = std::find(row.begin(), row.end(), 0);
    const auto document = nlohmann::json::parse(nul + 1, row.end());
    ASSERT_FALSE(document["s"].empty());
    for (const auto& sentence : document["s"]) {
      for (const auto& id : sentence[1]) EXPECT_LT(id.get<std::size_t>(), description->facts.size());
    }
  }
  EXPECT_EQ(decode_table(image, 13, key).first_rows.back(), description->groups.size());
}

// Asked about a fact's subject, the answer files what the subject does, is, holds or clashes
// with under a titled section. Only the note without a relation and what a lack of iron leads
// to, which say nothing the subject does, are left to "Also noted".
TEST(DemoModule, FactsOfWhatASubjectDoesHaveATitledSection) {
  std::ifstream file(TOLVARAN_DEMO_DIR "/herbs-and-nutrients.json");
  const auto description = nlohmann::json::parse(file);
  std::vector<std::string> also_noted;
  for (const auto& fact : description["facts"]) {
    CitedFact cited;
    cited.statement = fact["statement"];
    cited.subject = fact["subject"];
    cited.relation = fact.value("relation", "");
    cited.object = fact.value("object", "");
    const AnswerLayout layout = layout_answer(cited.subject, std::span(&cited, 1));
    ASSERT_EQ(layout.sections.size(), 1u) << cited.statement;
    if (layout.sections[0].title == "Also noted") also_noted.push_back(fact["key"]);
  }
  EXPECT_THAT(also_noted, ::testing::UnorderedElementsAre("iron-anemia", "menthol-note"));
}

}  // namespace
}  // namespace tolvaran::testing

#pragma once
// Knowledge bases loaded from small writer-built modules, for the question-answering tests.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "src/answer/answer_question.h"
#include "src/answer/facts/supporting_fact.h"
#include "src/modules/knowledge_base.h"
#include "src/modules/section_codec.h"
#include "tests/support/temp_folder.h"
#include "tools/qem_writer/module_builder.h"

namespace tolvaran::testing {

// A module holding the given entity names and (surface text, entity name) aliases.
inline writer::ModuleDescription module_description(std::string_view slug, std::vector<std::string> entities,
                                      std::vector<std::pair<std::string, std::string>> aliases = {},
                                      std::vector<writer::RelationDescription> relations = {}) {
  writer::ModuleDescription description;
  description.metadata = fmt::format(R"({{"module_slug": "{}"}})", slug);
  description.entities = std::move(entities);
  description.aliases = std::move(aliases);
  description.relations = std::move(relations);
  return description;
}

// A fact with its statement, full confidence and one piece of evidence, citing `source`.
inline writer::FactDescription stated_fact(std::string subject, std::string relation, std::string object,
                                           std::string statement, std::optional<std::uint32_t> source = std::nullopt) {
  return {std::move(subject), std::move(relation), std::move(object), 1.0, 1, source, std::move(statement)};
}

// Whether some text holds the word (any run of bytes).
inline bool mentions(const std::vector<std::string>& texts, std::string_view word) {
  return std::any_of(texts.begin(), texts.end(),
                     [word](const std::string& text) { return text.find(word) != std::string::npos; });
}

// The statements of a fact list in order; none when retrieval failed.
inline std::vector<std::string> statements(const Result<std::vector<SupportingFact>>& facts) {
  std::vector<std::string> out;
  if (facts) {
    for (const SupportingFact& fact : *facts) out.push_back(fact.statement);
  }
  return out;
}

inline constexpr std::array<std::uint8_t, 16> kFixedSalt = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3};

// A key-sorted string table holding exactly `rows`, for a description whose salt is kFixedSalt.
inline writer::RawSection raw_key_table(std::uint16_t id, const std::vector<std::string>& rows) {
  std::vector<std::vector<std::uint8_t>> bytes;
  for (const std::string& row : rows) bytes.emplace_back(row.begin(), row.end());
  const Key32 key = derive_section_key(default_module_key(), kFixedSalt);
  const auto blocks = writer::string_blocks(bytes, writer::BlockCut{.rows_per_block = 1000, .target_bytes = 0});
  auto table =
      writer::encode_table(id, blocks, true, writer::TableCipher{.section_key = key, .level = 3, .dictionary = {}});
  EXPECT_TRUE(table.has_value());
  return {id, table ? table->bytes : std::vector<std::uint8_t>{}, rows.size()};
}

class KnowledgeBaseTest : public TempFolderTest {
 protected:
  // Writes the modules as m0.qem, m1.qem, ... into a fresh folder (knowledge-base order is list
  // order) and loads that folder.
  KnowledgeBase load(const std::vector<writer::ModuleDescription>& descriptions) {
    const std::filesystem::path folder = folder_ / fmt::format("kb{}", loads_++);
    std::filesystem::create_directories(folder);
    for (std::size_t i = 0; i < descriptions.size(); ++i) {
      auto built = writer::build_module(descriptions[i]);
      EXPECT_TRUE(built.has_value()) << (built ? "" : built.error().message);
      if (built) write(fmt::format("kb{}/m{}.qem", loads_ - 1, i), built->image);
    }
    auto base = load_modules(folder, false, {}, default_module_key(), [](std::string_view) {});
    EXPECT_TRUE(base.has_value()) << (base ? "" : base.error().message);
    return base ? std::move(*base) : KnowledgeBase{};
  }

  // load() with the modules' search indexes attached.
  KnowledgeBase load_with_indexes(const std::vector<writer::ModuleDescription>& descriptions) {
    KnowledgeBase base = load(descriptions);
    auto indexes = open_module_search_indexes(base);
    EXPECT_TRUE(indexes.has_value());
    if (indexes) base = attach_search_indexes(std::move(base), std::move(*indexes));
    return base;
  }

 private:
  int loads_ = 0;
};

// Questions asked of one knowledge base that a test's SetUp loads into `base_`.
class QuestionsTest : public KnowledgeBaseTest {
 protected:
  // The statements of the facts retrieved for the question, at most ten.
  std::vector<std::string> ask(std::string_view question) {
    return statements(retrieve_question_facts(base_, question, 10));
  }

  KnowledgeBase base_;
};

}  // namespace tolvaran::testing

#pragma once
// Knowledge bases of writer-built modules for the fact stages: each module is written to a
// per-test folder as "<slug>.qem", loaded, and reachable by its index name (the slug).
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "src/answer/facts/supporting_facts.h"
#include "src/answer/scoring/scored_fact.h"
#include "src/modules/knowledge_base.h"
#include "tests/support/temp_folder.h"
#include "tools/qem_writer/module_builder.h"

namespace tolvaran::testing {

inline writer::ModuleDescription fact_module(const std::string& slug, std::vector<writer::FactDescription> facts,
                                      std::vector<writer::RelationDescription> relations = {}) {
  writer::ModuleDescription description;
  description.metadata = nlohmann::json{{"module_slug", slug}, {"module_name", slug + " notes"}}.dump();
  description.facts = std::move(facts);
  if (relations.empty()) {
    // Every relation the facts name, once each, in first-use order.
    for (const writer::FactDescription& fact : description.facts) {
      if (!fact.relation) continue;
      bool known = false;
      for (const auto& r : relations) known = known || r.name == *fact.relation;
      if (!known) relations.push_back({*fact.relation, {}});
    }
  }
  description.relations = std::move(relations);
  return description;
}

// A fact with confidence 1, evidence 1 and no source.
inline writer::FactDescription fact(std::string subject, std::optional<std::string> relation,
                             std::optional<std::string> object, std::string statement) {
  return writer::FactDescription{.subject = std::move(subject),
                          .relation = std::move(relation),
                          .object = std::move(object),
                          .confidence = 1.0,
                          .evidence = 1,
                          .source = std::nullopt,
                          .statement = std::move(statement)};
}

class FactModulesTest : public TempFolderTest {
 protected:
  // Builds, writes and loads the modules; their slugs must sort in the given order.
  void load(const std::vector<writer::ModuleDescription>& descriptions) {
    built_.clear();
    for (const writer::ModuleDescription& description : descriptions) {
      auto built = writer::build_module(description);
      ASSERT_TRUE(built) << built.error().message;
      const std::string slug = nlohmann::json::parse(description.metadata).at("module_slug");
      write(slug + ".qem", built->image);
      built_.push_back(std::move(*built));
    }
    auto base = load_modules(folder_, false, {}, default_module_key(), [](std::string_view line) { ADD_FAILURE() << line; });
    ASSERT_TRUE(base) << base.error().message;
    kb_ = std::move(*base);
    ASSERT_EQ(kb_.modules.size(), descriptions.size());
    for (std::size_t i = 0; i < kb_.modules.size(); ++i) kb_.index_positions[kb_.modules[i]->path.stem()] = i;
  }

  // The fact id that the writer gave the fact at `index` of module `module`'s description.
  std::uint32_t id(std::size_t index, std::size_t module = 0) const { return built_.at(module).fact_ids.at(index); }

  // The fact as candidate scoring hands it on: built without its source, with these numbers.
  ScoredFact scored(std::size_t index, float score, std::size_t module = 0) const {
    std::optional<SupportingFact> fact = build_supporting_fact(kb_, module, id(index, module), score, false);
    EXPECT_TRUE(fact);
    return ScoredFact{.fact = fact.value_or(SupportingFact{}), .module_position = module, .fact_id = id(index, module)};
  }

  KnowledgeBase kb_;
  std::vector<writer::BuiltModule> built_;
};

}  // namespace tolvaran::testing

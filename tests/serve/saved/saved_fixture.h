/*
 * Builds two in-memory module descriptions, loads them as one knowledge base for each test and
 * reads saved files back for comparison. SetUp runs the base fixture first, then fills kb_ and
 * forms the path saved_; tests hand both to save_answer and pass the resulting path to read_text
 * or read_lines. Facts and the summary refer to sources by position, so the order of the source
 * list is part of the expected texts.
 */
#pragma once
// A small knowledge base for saved-answer tests: turmeric facts whose sources cover a titled web
// page, an untitled web page and a book without an address, plus a second module without a
// version.
#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/answer/support/knowledge_base_fixture.h"

namespace tolvaran::testing {

// The source is a position in the sources list of the same module, counted from 0. The braces fill
// FactDescription by position, so the order of the values must match the order of its members.
inline writer::FactDescription saved_fact(std::string subject, std::string relation, std::string object,
                                          double confidence, std::string statement, std::uint32_t source) {
  return {std::move(subject), std::move(relation), std::move(object), confidence, 1, source, std::move(statement)};
}

inline std::vector<writer::ModuleDescription> saved_answer_modules() {
  writer::ModuleDescription herbs = module_description(
      "herbs", {"turmeric", "inflammation", "curcumin", "curry"}, {},
      {{"TREATS_CONDITION", {"treats", "helps with"}}, {"CONTAINS", {"contains"}}, {"USED_IN", {"used in"}}});
  herbs.metadata = R"({"module_slug": "herbs", "module_name": "Herbal Remedies"})";
  herbs.header.version_major = 1;
  herbs.header.version_minor = 2;
  // Facts and the summary below point here by position: 0, 1 and 2. Inserting or reordering an
  // entry changes which source they cite.
  herbs.sources = {{"Turmeric review", "https://example.org/turmeric"},
                   {"", "https://example.org/anonymous"},
                   {"Kitchen Book", ""}};
  // The first two facts make the same statement from different sources, which gives the merged
  // citation with its "Also stated in" line. The confidences 0.9, 0.8 and 0.7 fall in the order in
  // which the tests expect the facts.
  herbs.facts = {
      saved_fact("turmeric", "TREATS_CONDITION", "inflammation", 0.9, "Turmeric may reduce inflammation.", 0),
      saved_fact("turmeric", "TREATS_CONDITION", "inflammation", 0.5, "Turmeric may reduce inflammation.", 1),
      saved_fact("turmeric", "CONTAINS", "curcumin", 0.8, "Turmeric contains curcumin.", 2),
      saved_fact("turmeric", "USED_IN", "curry", 0.7, "Turmeric is used in curry.", 2),
  };
  // The arrays are spelled out because the JSON library reads a braced list of pairs that start
  // with a string as an object, and this sentence is just such a pair.
  const auto sentence = nlohmann::json::array({"Turmeric is a yellow spice.", nlohmann::json::array({0, 2})});
  // The literal is split before "does" because d is a hex digit and would otherwise be read as
  // part of the \x1F escape.
  herbs.summaries = {{"t\x1Fturmeric\x1F" "does", nlohmann::json{{"s", nlohmann::json::array({sentence})}}.dump()}};

  // No version is set here, in contrast to the first module, so that the form without one is
  // covered too.
  writer::ModuleDescription spices = module_description("spices", {"pepper"});
  spices.metadata = R"({"module_slug": "spices", "module_name": "Spices"})";
  spices.relations = {{"CONTAINS", {"contains"}}};
  spices.sources = {{"Spice atlas", ""}};
  spices.facts = {saved_fact("pepper", "CONTAINS", "piperine", 0.6, "Pepper contains piperine.", 0)};
  return {herbs, spices};
}

class SavedAnswerTest : public KnowledgeBaseTest {
 protected:
  void SetUp() override {
    KnowledgeBaseTest::SetUp();
    kb_ = load(saved_answer_modules());
    // Only the path is formed. Tests rely on the folder being absent, either to see it created or
    // to put something else in its place.
    saved_ = folder_ / "Saved Answers";
  }

  std::string read_text(const std::filesystem::path& path) {
    const std::vector<std::uint8_t> bytes = read(path);
    return {bytes.begin(), bytes.end()};
  }

  // The file's lines, split at CR LF.
  std::vector<std::string> read_lines(const std::filesystem::path& path) {
    const std::string text = read_text(path);
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
      lines.push_back(text.substr(start, end - start));
    // Text after the last CR LF counts as a line only when there is some: "a\r\nb\r\n" gives a and
    // b without an empty third entry, while an empty line in the middle is kept.
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
  }

  KnowledgeBase kb_;
  std::filesystem::path saved_;
};

}  // namespace tolvaran::testing

// Statements written by the module writer come back byte for byte through the program's own
// module reader and statement rebuilding.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "src/answer/facts/supporting_facts.h"
#include "src/modules/module_file.h"
#include "src/modules/module_format.h"
#include "src/modules/row_lookups.h"
#include "tests/support/temp_folder.h"
#include "tools/qem_writer/module_builder.h"

namespace tolvaran::testing {
namespace {

using StatementRoundTrip = TempFolderTest;

// The entries strain the splitting and rejoining of text: dots inside 2.5 and e.g., brackets and
// quotes against words, characters outside ASCII, runs of spaces, tabs and line breaks, and a
// statement of no characters. An entry's position is also its input index in the test below.
constexpr std::string_view kStatements[] = {
    "Turmeric powder (250 mg) eased joint pain.",
    "Ginger [fresh] or {dried} (see below).",
    "He said \"it works\" and 'often' so; \u201Cquoted\u201D too.",
    "Ginger - a rhizome - eases nausea; mint \u2014 less so (1\u20132 cups).",
    "Spices, e.g. cumin, help; i.e. sometimes, etc.",
    "A dose of 2.5 g, or 0.75 mg/kg, at 37.5 \u00B0C; 1,000 IU.",
    "Caf\u00E9 cr\u00E8me und \u00D6l: na\u00EFve \u00C4rzte, 5 \u00B5g, \u00BD dose.",
    "\u65E5\u672C\u8A9E \u306E text and \u00DCbersicht",
    "COVID-19 isn't omega-3's foe.",
    "  leading, trailing and  double spaces  ",
    "tabs\tand\nnew lines",
    "(a)",
    "...",
    "a",
    "",
};

TEST_F(StatementRoundTrip, EveryStatementReadsBackExactly) {
  writer::ModuleDescription description;
  for (const std::string_view statement : kStatements) {
    writer::FactDescription fact;
    // With one shared subject and no relation or object, the facts differ in their statements
    // alone.
    fact.subject = "x";
    fact.statement = statement;
    description.facts.push_back(std::move(fact));
  }
  auto built = writer::build_module(description);
  ASSERT_TRUE(built) << built.error().message;
  auto module = open_module(write("statements.qem", built->image), default_module_key());
  ASSERT_TRUE(module) << module.error().message;
  const ModuleTable* statements = (*module)->table(qem::kStatementTable);
  ASSERT_NE(statements, nullptr);

  for (std::size_t input = 0; input < description.facts.size(); ++input) {
    // Fact ids come from the layout and need not follow input order, so fact_ids turns the input
    // index into the row to read; using the input index itself could compare two different
    // statements.
    const std::optional<std::string> row = read_row_bytes(**module, *statements, built->fact_ids[input]);
    ASSERT_TRUE(row) << input;
    EXPECT_EQ(rebuild_statement(**module, *row), kStatements[input]);
  }
  // Runs of word characters are words of their own, shared between statements.
  const auto& words = built->vocabulary;
  // From "powder (250 mg) eased" come "powder", " (", "250", "mg" and ") ", so punctuation keeps
  // its neighbouring spaces; "e.g." gives "e", "." and "g".
  for (const char* word : {"powder", " (", "250", "mg", ") ", "e", ".", "g"}) {
    EXPECT_NE(std::find(words.begin(), words.end(), word), words.end()) << word;
  }
}

}  // namespace
}  // namespace tolvaran::testing

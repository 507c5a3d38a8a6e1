#include "tools/wordnet/wordnet_module.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "src/modules/module_file.h"
#include "src/modules/module_key.h"
#include "src/render/answer_layout.h"
#include "tests/support/temp_folder.h"
#include "tools/qem_writer/id_assignment.h"
#include "tools/qem_writer/module_builder.h"

namespace tolvaran::wordnet {
namespace {

using ::testing::Contains;
using ::testing::Pair;

const writer::ModuleDescription& sample_description() {
  static const writer::ModuleDescription description = [] {
    auto dictionary = load_dictionary(TOLVARAN_WORDNET_SAMPLE_DIR);
    EXPECT_TRUE(dictionary) << dictionary.error().message;
    auto made = make_module_description(*dictionary, {1740830400, "2025-03-01T12:00:00Z"});
    EXPECT_TRUE(made) << made.error().message;
    return *made;
  }();
  return description;
}

const writer::FactDescription* find_fact(std::string_view subject, std::string_view relation, std::string_view object) {
  const auto& facts = sample_description().facts;
  const auto found = std::find_if(facts.begin(), facts.end(), [&](const writer::FactDescription& fact) {
    return fact.subject == subject && fact.relation == relation && fact.object == object;
  });
  return found == facts.end() ? nullptr : &*found;
}

const Dictionary& sample_dictionary() {
  static const Dictionary dictionary = *load_dictionary(TOLVARAN_WORDNET_SAMPLE_DIR);
  return dictionary;
}

// The entity name of the synset at `offset` of part of speech `pos`.
std::string name_of(char pos, std::uint32_t offset) {
  const auto& synsets = sample_dictionary().synsets;
  for (std::size_t i = 0; i < synsets.size(); ++i)
    if (synsets[i].pos == pos && synsets[i].offset == offset) return sample_description().entities.at(i);
  return "(no such synset)";
}

TEST(WordnetModule, NamesEachSynsetOnceAndQualifiesOtherSenses) {
  const auto& entities = sample_description().entities;
  EXPECT_THAT(entities, Contains("Canis familiaris").Times(0));
  EXPECT_THAT(entities, Contains("unable"));
  EXPECT_THAT(entities, Contains("barely"));

  const struct {
    char pos;
    std::uint32_t offset;
    const char* name;
  } cases[] = {
      {'n', 2084071, "dog"},         // the index's first sense
      {'n', 10023039, "dog (man)"},  // another sense, told apart by its broader term
      // The index lists "whale" as a giant first, but the lemma names the sense it heads.
      {'n', 2062744, "whale"},
      {'n', 10129133, "giant"},
      {'v', 1141956, "whale (verb)"},  // nouns before verbs
      {'n', 12434775, "garlic"},
      // The broader term before another word of the synset ("ail").
      {'n', 7818277, "garlic (flavorer)"},
  };
  for (const auto& c : cases) EXPECT_EQ(name_of(c.pos, c.offset), c.name) << c.offset;
}

TEST(WordnetModule, WordsAndIrregularFormsBecomeSurfaces) {
  const auto& aliases = sample_description().aliases;
  EXPECT_THAT(aliases, Contains(Pair("domestic dog", "dog")));
  EXPECT_THAT(aliases, Contains(Pair("Canis familiaris", "dog")));
  EXPECT_THAT(aliases, Contains(Pair("canis familiaris", "dog")));
  EXPECT_THAT(aliases, Contains(Pair("canid", "canine")));
  EXPECT_THAT(aliases, Contains(Pair("doggies", "dog")));
  EXPECT_THAT(aliases, Contains(Pair("men", "man")));
  EXPECT_THAT(aliases, Contains(Pair("hulk", "giant")));
  // "whale" is an entity name, so the giant's word "whale" is no surface of the giant.
  EXPECT_THAT(aliases, Contains(Pair("whale", ::testing::_)).Times(0));
}

TEST(WordnetModule, PointersBecomeFactsWithStatementsAndSources) {
  const auto* is_a = find_fact("dog", "IS_A", "canine");
  ASSERT_NE(is_a, nullptr);
  EXPECT_EQ(is_a->statement, "A dog is a kind of canine.");
  ASSERT_TRUE(is_a->source);
  ASSERT_EQ(sample_description().sources.size(), 1u) << "one source, the database, for every fact";
  EXPECT_EQ(sample_description().sources.at(*is_a->source).title, "WordNet 3.0 lexical database");

  const auto* kind = find_fact("canine", "HAS_KIND", "dog");
  ASSERT_NE(kind, nullptr);
  EXPECT_EQ(kind->statement, "A kind of canine is a dog.");
  ASSERT_NE(find_fact("dog", "HAS_PART", "flag"), nullptr);
  EXPECT_EQ(find_fact("dog", "HAS_PART", "flag")->statement, "A dog has a flag as a part.");
  ASSERT_NE(find_fact("flag", "PART_OF", "dog"), nullptr);
  ASSERT_NE(find_fact("dog (man)", "IS_A", "man"), nullptr);
  ASSERT_NE(find_fact("bark", "RELATED_IN_FORM", "dog"), nullptr);
  EXPECT_EQ(find_fact("bark", "RELATED_IN_FORM", "dog")->statement,
            "The verb bark is related in form to the noun dog.");
  ASSERT_NE(find_fact("able", "ANTONYM_OF", "unable"), nullptr);
  EXPECT_EQ(find_fact("able", "ANTONYM_OF", "unable")->statement, "Able is the opposite of unable.");

  const auto& relations = sample_description().relations;
  const auto is_a_relation = std::find_if(relations.begin(), relations.end(),
                                          [](const writer::RelationDescription& r) { return r.name == "IS_A"; });
  ASSERT_NE(is_a_relation, relations.end());
  EXPECT_THAT(is_a_relation->surfaces, Contains("kind of"));
}

// Two senses of one word are told apart by their names, never "A garlic has a garlic as a part".
TEST(WordnetModule, StatementsTellSensesThatReadAlikeApart) {
  const auto* has_part = find_fact("garlic", "HAS_PART", "garlic (flavorer)");
  ASSERT_NE(has_part, nullptr);
  EXPECT_EQ(has_part->statement, "A garlic has a garlic (flavorer) as a part.");
  const auto* part_of = find_fact("garlic (flavorer)", "PART_OF", "garlic");
  ASSERT_NE(part_of, nullptr);
  EXPECT_EQ(part_of->statement, "A garlic (flavorer) is part of a garlic.");
  // Words that differ keep the words.
  EXPECT_EQ(find_fact("garlic (flavorer)", "IS_A", "flavorer")->statement, "A garlic is a kind of flavorer.");
}

// Answers file facts by relation name; a word-form fact is no statement of where a thing is found.
TEST(WordnetModule, WordFormFactsAreFiledAmongTheNotes) {
  const auto* fact = find_fact("bark", "RELATED_IN_FORM", "dog");
  ASSERT_NE(fact, nullptr);
  CitedFact cited;
  cited.statement = fact->statement;
  cited.subject = fact->subject;
  cited.relation = *fact->relation;
  cited.object = *fact->object;
  for (const char* topic : {"bark", "dog"}) {
    const AnswerLayout layout = layout_answer("What is a dog?", topic, std::span(&cited, 1));
    ASSERT_EQ(layout.sections.size(), 1u);
    EXPECT_EQ(layout.sections[0].title, "Also noted") << topic;
  }
}

TEST(WordnetModule, GlossesBecomeDefinitionSummariesCitingTheEntitysFact) {
  const writer::ModuleDescription& description = sample_description();
  auto ids = writer::assign_ids(description);
  ASSERT_TRUE(ids) << ids.error().message;
  const auto summary = std::find_if(description.summaries.begin(), description.summaries.end(),
                                    [](const writer::SummaryDescription& s) { return s.key == "t\x1F" "dog\x1F" "is"; });
  ASSERT_NE(summary, description.summaries.end());
  const auto document = nlohmann::json::parse(summary->document);
  ASSERT_EQ(document["s"].size(), 1u);
  EXPECT_EQ(document["s"][0][0], "A dog is a member of the genus Canis.");
  const std::uint32_t cited = document["s"][0][1][0];
  ASSERT_LT(cited, ids->fact_order.size());
  EXPECT_EQ(description.facts[ids->fact_order[cited]].subject, "dog");

  // An adverb without pointers has no fact to cite, so it gets no summary.
  EXPECT_TRUE(std::none_of(description.summaries.begin(), description.summaries.end(),
                           [](const writer::SummaryDescription& s) { return s.key.find("barely") != std::string::npos; }));
}

TEST(WordnetModule, PointerToAMissingSynsetNamesItsLine) {
  Dictionary dictionary;
  ASSERT_TRUE(parse_data_file("02084071 05 n 01 dog 0 001 @ 02083346 n 0000 | a dog\n", "data.noun", 'n',
                              dictionary.synsets));
  const auto made = make_module_description(dictionary, {});
  ASSERT_FALSE(made);
  EXPECT_THAT(made.error().message, ::testing::HasSubstr("data.noun:1: pointer 1: no synset 02083346"));
}

class WordnetModuleFile : public testing::TempFolderTest {};

TEST_F(WordnetModuleFile, BuiltModuleOpens) {
  writer::ModuleDescription description = sample_description();
  description.dictionary = writer::DictionaryMode::kTrained;
  auto built = writer::build_module(description);
  ASSERT_TRUE(built) << built.error().message;
  const auto path = write("wordnet.qem", built->image);
  auto module = open_module(path, default_module_key());
  ASSERT_TRUE(module) << module.error().message;
  EXPECT_EQ((*module)->entity_count, description.entities.size());
  EXPECT_EQ((*module)->fact_count, description.facts.size());
  EXPECT_EQ((*module)->source_count, description.sources.size());
}

}  // namespace
}  // namespace tolvaran::wordnet

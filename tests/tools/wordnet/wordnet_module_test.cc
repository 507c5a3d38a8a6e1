#include "tools/wordnet/wordnet_module.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "src/modules/module_file.h"
#include "src/modules/module_key.h"
#include "src/render/answer_layout.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/wordnet/module_statements.h"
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

const Dictionary& module_sample_dictionary() {
  static const Dictionary dictionary = *load_dictionary(TOLVARAN_WORDNET_SAMPLE_DIR);
  return dictionary;
}

// The entity name of the synset at `offset` of part of speech `pos`.
std::string name_of(char pos, std::uint32_t offset) {
  const auto& synsets = module_sample_dictionary().synsets;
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

// The sample's cntlist.rev counts "heavy" mostly as the adjective, "effect" as the result of
// "consequence, effect, ...", "affect" as the verb and "ephemeral" as the adjective satellite: the
// bare word names that sense over every part of speech, whether or not it is the sense's first
// word, and the word's other senses take qualifiers. A few uses do not move a word off the sense
// it heads: "whale" (once the giant, never the animal) and "seal" (three times sealing wax, once
// the stamp) keep the index's order, nouns first, there the first sense the word heads.
TEST(WordnetModule, AWordNamesItsMostUsedSense) {
  const struct {
    char pos;
    std::uint32_t offset;
    const char* name;
  } cases[] = {
      {'a', 1184932, "heavy"},          {'n', 10167361, "heavy (noun)"},
      {'n', 11410625, "consequence"},   {'n', 5917477, "effect (impression)"},
      {'v', 137313, "affect"},          {'n', 7479926, "affect (noun)"},
      {'s', 1756293, "ephemeral"},      {'n', 2161078, "ephemeron"},
      {'n', 2062744, "whale"},          {'n', 10129133, "giant"},
      {'n', 4159058, "seal"},           {'n', 4160036, "sealing wax"},
  };
  for (const auto& c : cases) EXPECT_EQ(name_of(c.pos, c.offset), c.name) << c.offset;

  const auto& aliases = sample_description().aliases;
  EXPECT_THAT(aliases, Contains(Pair("effect", "consequence")));
  // A word whose most used sense is no noun keeps its noun reading for a question's "a" to find.
  EXPECT_THAT(aliases, Contains(Pair("ephemeral (noun)", "ephemeron")));
  EXPECT_THAT(aliases, Contains(Pair(::testing::EndsWith("(noun)"), "consequence")).Times(0));
}

// A fact's evidence count is one more than the uses of the sense it speaks of, so that answers
// lead with the senses people use: a link speaks of its subject's sense ("consequence, effect,
// ..." with 101 uses of "effect", the adjective "heavy" with 32, "effect" the impression with 9,
// "giant" with its "whale" once, the uncounted adjective "light"), another word of a sense of
// the less used of its two words in that sense.
TEST(WordnetModule, FactsCarryHowOftenTheirSenseIsUsed) {
  const struct {
    const char* subject;
    const char* relation;
    std::uint8_t evidence;
  } cases[] = {{"consequence", "IS_A", 102},   {"heavy", "ANTONYM_OF", 33}, {"effect (impression)", "IS_A", 10},
               {"giant", "IS_A", 2},             {"light", "ANTONYM_OF", 1}};
  for (const auto& c : cases) {
    std::size_t facts = 0;
    for (const writer::FactDescription& fact : sample_description().facts) {
      if (fact.subject != c.subject || fact.relation != c.relation) continue;
      ++facts;
      EXPECT_EQ(fact.evidence, c.evidence) << fact.statement;
    }
    EXPECT_GT(facts, 0u) << c.subject;
  }
  const auto has_evidence = [](const char* statement, std::uint8_t evidence) {
    const auto& facts = sample_description().facts;
    return std::any_of(facts.begin(), facts.end(), [&](const writer::FactDescription& fact) {
      return fact.statement == statement && fact.evidence == evidence;
    });
  };
  // "whale" is the giant once, "giant" never: the pair counts as unused.
  EXPECT_TRUE(has_evidence("Giant is another word for whale.", 1));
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

// The entity name the module gives the synset at `offset`, or "(no such synset)".
std::string entity_at(const Dictionary& dictionary, const writer::ModuleDescription& made, std::uint32_t offset) {
  for (std::size_t i = 0; i < dictionary.synsets.size(); ++i) {
    if (dictionary.synsets[i].offset == offset) return made.entities.at(i);
  }
  return "(no such synset)";
}

// "jersey" names the island, the index's first sense; "a jersey" asks for a common noun, which
// the name is not: the word's noun reading is the first sense that writes it in lower case.
TEST(WordnetModule, ANounReadingIsACommonNounWhereTheWordNamesAName) {
  Dictionary dictionary;
  ASSERT_TRUE(parse_data_file(
      "09230041 17 n 02 Channel_Island 0 Channel_Isles 0 001 ~i 09420030 n 0000 | an island in the English "
      "Channel\n"
      "09420030 17 n 01 Jersey 0 001 @i 09230041 n 0000 | the largest of the Channel Islands\n"
      "03594734 06 n 02 jersey 0 T-shirt 0 001 @ 04197391 n 0000 | a close-fitting pullover shirt\n"
      "03595264 06 n 01 jersey 1 001 @ 03623556 n 0000 | a slightly elastic machine-knit fabric\n"
      "04197391 06 n 01 shirt 0 000 | a garment worn on the upper half of the body\n"
      "03623556 06 n 02 knit 0 knitted_fabric 0 000 | a fabric made by knitting\n",
      "data.noun", 'n', dictionary.synsets));
  ASSERT_TRUE(parse_index_file("jersey n 3 2 @ ~ 3 0 09420030 03594734 03595264\n", "index.noun", 'n',
                               dictionary.index));
  const auto made = make_module_description(dictionary, {});
  ASSERT_TRUE(made) << made.error().message;
  EXPECT_EQ(entity_at(dictionary, *made, 9420030), "Jersey");
  EXPECT_THAT(made->aliases, Contains(Pair("jersey (noun)", entity_at(dictionary, *made, 3594734))));
}

// "crane" lists two persons first, but a person that the tagged texts never name by the word is not
// what the word asks about where it names common things too: "crane" names the machine, the
// first common noun, and the persons take qualifiers.
TEST(WordnetModule, AWordNamesItsCommonNounBeforeAnUnusedPerson) {
  Dictionary dictionary;
  ASSERT_TRUE(parse_data_file(
      "02000954 05 n 02 wading_bird 0 wader 0 000 | any of many long-legged birds that wade in water in "
      "search of food\n"
      "02012849 05 n 01 crane 0 001 @ 02000954 n 0000 | large long-necked wading bird of marshes and plains in "
      "many parts of the world\n"
      "03126707 06 n 01 crane 0 001 @ 03664675 n 0000 | lifts and moves heavy objects\n"
      "03664675 06 n 01 lifting_device 0 000 | a device for lifting heavy loads\n"
      "09295455 17 n 02 Grus 0 Crane 0 000 | a small constellation in the southern hemisphere near Phoenix\n"
      "10914331 18 n 03 Crane 0 Hart_Crane 0 Harold_Hart_Crane 0 002 @i 10667863 n 0000 @i 10794014 n 0000 | "
      "United States poet (1899-1932)\n"
      "10914447 18 n 02 Crane 1 Stephen_Crane 0 001 @i 10794014 n 0000 | United States writer (1871-1900)\n"
      "10667863 18 n 01 poet 0 001 ~i 10914331 n 0000 | a writer of poems\n"
      "10794014 18 n 02 writer 0 author 0 002 ~i 10914331 n 0000 ~i 10914447 n 0000 | writes books or stories "
      "or articles or the like professionally\n",
      "data.noun", 'n', dictionary.synsets));
  ASSERT_TRUE(parse_index_file("crane n 5 4 @ ~ #m + 5 0 10914447 10914331 09295455 03126707 02012849\n",
                               "index.noun", 'n', dictionary.index));
  const auto made = make_module_description(dictionary, {});
  ASSERT_TRUE(made) << made.error().message;
  EXPECT_EQ(entity_at(dictionary, *made, 3126707), "crane");
  EXPECT_EQ(entity_at(dictionary, *made, 10914447), "Crane (writer)");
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
  EXPECT_EQ(has_part->statement, "A garlic has garlic (flavorer) as a part.");
  const auto* part_of = find_fact("garlic (flavorer)", "PART_OF", "garlic");
  ASSERT_NE(part_of, nullptr);
  EXPECT_EQ(part_of->statement, "Garlic (flavorer) is part of a garlic.");
  // Words that differ keep the words.
  EXPECT_EQ(find_fact("garlic (flavorer)", "IS_A", "flavorer")->statement, "Garlic is a kind of flavorer.");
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
    const AnswerLayout layout = layout_answer(topic, std::span(&cited, 1));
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
  EXPECT_EQ(document["s"][0][0], "Dog: a member of the genus Canis.");
  const std::uint32_t cited = document["s"][0][1][0];
  ASSERT_LT(cited, ids->fact_order.size());
  EXPECT_EQ(description.facts[ids->fact_order[cited]].subject, "dog");

  // An adverb without pointers has no fact to cite, so it gets no summary.
  EXPECT_TRUE(std::none_of(description.summaries.begin(), description.summaries.end(),
                           [](const writer::SummaryDescription& s) { return s.key.find("barely") != std::string::npos; }));
}

// Nine senses of "call": after their broader terms and part of speech, senses are told apart by
// a topic domain, a broader term of a broader term and a word of the gloss, and last by their
// number among the word's senses in the index; a qualifier that repeats the word tells nothing.
constexpr std::string_view kCallNouns = "00000900 04 n 01 baseball 0 000 | a ball game\n";
constexpr std::string_view kCallVerbs =
    "00000100 32 v 01 communicate 0 000 | transmit thoughts\n"
    "00000150 32 v 01 shout 0 001 @ 00000100 v 0000 | utter aloud\n"
    "00000200 32 v 01 call 0 001 @ 00000150 v 0000 | utter a call\n"
    "00000300 32 v 01 call 1 001 @ 00000200 v 0000 | utter a call\n"
    "00000400 32 v 01 call 2 001 @ 00000150 v 0000 | utter a call\n"
    "00000500 32 v 01 call 3 002 @ 00000150 v 0000 ;c 00000900 n 0000 | utter a call\n"
    "00000600 32 v 01 call 4 001 @ 00000150 v 0000 | utter a call\n"
    "00000700 32 v 01 call 5 001 @ 00000150 v 0000 | utter a call\n"
    "00000800 32 v 01 call 6 001 @ 00000150 v 0000 | utter a call\n"
    "00001000 32 v 01 call 7 001 @ 00000150 v 0000 | utter a call\n";
constexpr std::string_view kCallVerbIndex =
    "call v 7 0 7 0 00000200 00000800 00000300 00000400 00000500 00000600 00000700\n"
    "communicate v 1 0 1 0 00000100\n"
    "shout v 1 0 1 0 00000150\n";

TEST(WordnetModule, NamesNoSenseByItsOffset) {
  Dictionary dictionary;
  ASSERT_TRUE(parse_data_file(kCallNouns, "data.noun", 'n', dictionary.synsets));
  ASSERT_TRUE(parse_data_file(kCallVerbs, "data.verb", 'v', dictionary.synsets));
  ASSERT_TRUE(parse_index_file("baseball n 1 0 1 0 00000900\n", "index.noun", 'n', dictionary.index));
  ASSERT_TRUE(parse_index_file(kCallVerbIndex, "index.verb", 'v', dictionary.index));
  const auto made = make_module_description(dictionary, {});
  ASSERT_TRUE(made) << made.error().message;
  std::vector<std::string> calls(made->entities.begin() + 3, made->entities.end());
  EXPECT_THAT(calls, ::testing::ElementsAre("call", "call (verb)", "call (shout)", "call (baseball)",
                                            "call (communicate)", "call (utter)",
                                            // The second offset of the index entry.
                                            "call (verb, sense 2)",
                                            // Not in the index entry at all.
                                            "call (verb, other sense 1)"));
}

// A mass noun (noun_articles.h) takes no article, as a plural naming one thing does not; other
// nouns, classes of drugs among them, keep theirs. The sample's few glosses tell little of how
// words are used (noun_articles_test.cc has the glosses' evidence).
TEST(WordnetModule, MassNounsTakeNoArticle) {
  std::vector<std::string> statements;
  for (const writer::FactDescription& fact : sample_description().facts) statements.push_back(fact.statement);
  for (const char* statement : {
           "Warfarin is a kind of anticoagulant.",        // a particular drug
           "A kind of anticoagulant is warfarin.",
           "An anticoagulant is a kind of medicine.",     // a class of drugs
           "A medicine is a kind of drug.",
           "Caffeine is a substance in tea.",             // what is a substance in a thing
           "Tea contains caffeine.",                      // what a thing contains
           "Tea is a kind of beverage.",
           "Melancholy is a kind of sadness.",            // noun.feeling, never counted
           "Nausea is a kind of symptom.",                // noun.state, never counted
           "Pregnancy has cleavage as a part.",           // "the state of", noun.process
           "Cleavage is part of pregnancy.",
           "A garlic is a kind of alliaceous plant.",     // noun.plant
           "A peanut is a kind of legume.",
           "A peanut is a kind of edible nut.",           // noun.food
       }) {
    EXPECT_THAT(statements, Contains(statement));
  }
}

// A damaged file whose broader terms run in a circle still gets its sentences: the walk up the
// broader terms cuts the circle where it closes.
TEST(WordnetModule, BroaderTermsInACircleEndTheWalk) {
  Dictionary dictionary;
  ASSERT_TRUE(parse_data_file("00000100 06 n 01 grog 0 002 @ 00000200 n 0000 @ 00000300 n 0000 | a drink\n"
                              "00000200 06 n 01 toddy 0 001 @ 00000100 n 0000 | a drink\n"
                              "00000300 06 n 01 beverage 0 000 | any liquid suitable for drinking\n",
                              "data.noun", 'n', dictionary.synsets));
  const auto made = make_module_description(dictionary, {});
  ASSERT_TRUE(made) << made.error().message;
  std::vector<std::string> statements;
  for (const writer::FactDescription& fact : made->facts) statements.push_back(fact.statement);
  EXPECT_EQ(statements.size(), 3u);
  EXPECT_THAT(statements, Contains("A grog is a kind of beverage."));  // "a drink" counts it
}

// The noun slot of a template takes its article: "classed as a trade name", "an instance of a
// national capital".
TEST(WordnetModule, TemplatesKeepTheirArticles) {
  const struct {
    const char* subject;
    const char* relation;
    const char* object;
    const char* statement;
  } cases[] = {
      {"warfarin", "IN_USAGE", "trade name", "Coumadin is classed as a trade name."},
      {"Canberra", "INSTANCE_OF", "national capital", "Canberra is an instance of a national capital."},
      {"national capital", "HAS_INSTANCE", "Canberra", "An instance of a national capital is Canberra."},
  };
  for (const auto& c : cases) {
    const auto* fact = find_fact(c.subject, c.relation, c.object);
    ASSERT_NE(fact, nullptr) << c.statement;
    EXPECT_EQ(fact->statement, c.statement);
  }
}

// A plural takes no article where a singular noun takes one.
TEST(WordnetModule, PluralNounsTakeNoArticle) {
  Dictionary dictionary;
  ASSERT_TRUE(parse_data_file(
      "00000100 21 n 01 sum 0 002 ~ 00000200 n 0000 ~ 00000400 n 0000 | a quantity of money\n"
      "00000200 21 n 01 peanuts 0 001 @ 00000100 n 0000 | a trifling amount of money\n"
      "00000300 13 n 01 peanut 0 000 | a legume\n"
      "00000400 21 n 01 species 0 001 @ 00000100 n 0000 | a kind of coin money\n"
      "00000500 21 n 01 specie 0 000 | coins\n",
      "data.noun", 'n', dictionary.synsets));
  const auto made = make_module_description(dictionary, {});
  ASSERT_TRUE(made) << made.error().message;
  std::vector<std::string> statements;
  for (const writer::FactDescription& fact : made->facts) statements.push_back(fact.statement);
  EXPECT_THAT(statements, ::testing::UnorderedElementsAre("A kind of sum is peanuts.", "A kind of sum is a species.",
                                                          "Peanuts are a kind of sum.", "A species is a kind of sum."));
}

// A plural of things counted one by one takes a plural verb; a game plural in form is one thing.
// So does a name plural in form defined as several things, not one defined as one ("a city"),
// and one the glosses open a clause with before a plural verb ("the Cotswolds were"); a verb after
// several names ("Brooklyn and Queens are") tells nothing. A name headed by a plural the glosses
// use takes one too, not one whose head is singular ("the House of Lords"), and so does a name of
// one word that such a name names too ("Rockies", "Rocky Mountains"; "Caucasus" is singular).
TEST(WordnetModule, PluralsOfCountedThingsTakeAPluralVerb) {
  Dictionary dictionary;
  ASSERT_TRUE(parse_data_file(
      "00000100 06 n 01 edge_tool 0 001 ~ 00000200 n 0000 | any cutting tool with a sharp cutting edge\n"
      "00000200 06 n 02 scissors 0 pair_of_scissors 0 002 @ 00000100 n 0000 %p 00000300 n 0000 | an edge tool "
      "having two crossed pivoting blades\n"
      "00000300 06 n 01 blade 0 001 #p 00000200 n 0000 | a cutting or thrusting weapon that has a long metal blade\n"
      "00000400 04 n 01 board_game 0 001 ~ 00000500 n 0000 | a game played on a board\n"
      "00000500 04 n 01 darts 0 001 @ 00000400 n 0000 | a game in which small pointed missiles are thrown\n"
      "00000600 06 n 01 dart 0 000 | a small narrow pointed missile\n"
      "00000700 06 n 01 scissor 0 000 | one blade of a pair of scissors\n"
      "00000800 04 n 01 war 0 001 ~i 00000810 n 0000 | the waging of armed conflict against an enemy\n"
      "00000810 04 n 01 Balkan_Wars 0 001 @i 00000800 n 0000 | two wars (1912-1913) that were fought over the "
      "last of the European territories of the Ottoman Empire\n"
      "00000900 17 n 01 mountain 0 001 ~i 00000910 n 0000 | a land mass that projects well above its "
      "surroundings\n"
      "00000910 17 n 01 Black_Hills 0 001 @i 00000900 n 0000 | mountains in western South Dakota\n"
      "00001000 15 n 01 city 0 001 ~i 00001010 n 0000 | a large and densely populated urban area\n"
      "00001010 15 n 01 Grand_Rapids 0 001 @i 00001000 n 0000 | a city in western Michigan\n"
      "00001100 15 n 01 Cotswolds 0 001 @i 00000900 n 0000 | a range of low hills in England\n"
      "00001110 15 n 01 Queens 0 001 @i 00001000 n 0000 | a borough of New York City\n"
      "00001120 09 n 01 vanguard 0 000 | the leading position in any movement; \"the Cotswolds were once at the "
      "forefront\"; \"Brooklyn and Queens are on its western end\"\n"
      "00001200 15 n 01 region 0 002 ~i 00001210 n 0000 ~i 00001220 n 0000 | a part of the earth; \"countries of "
      "Europe\"; \"two countries\"\n"
      "00001210 15 n 01 Low_Countries 0 001 @i 00001200 n 0000 | the lowland region of western Europe\n"
      "00001220 15 n 01 House_of_Lords 0 001 @i 00001200 n 0000 | the upper house of the British parliament\n"
      "00001300 17 n 02 Rockies 0 Rocky_Mountains 0 001 @i 00000900 n 0000 | the chief mountain system of North "
      "America; \"mountains of the west\"; \"two mountains\"\n"
      "00001310 17 n 02 Caucasus 0 Caucasus_Mountains 0 001 @i 00000900 n 0000 | the mountain range of Russia\n",
      "data.noun", 'n', dictionary.synsets));
  ASSERT_TRUE(parse_index_file("war n 1 0 1 0 00000800\nmountain n 1 0 1 0 00000900\nhill n 1 0 1 0 00000900\n"
                               "country n 1 0 1 0 00001200\nlord n 1 0 1 0 00001200\nhouse n 1 0 1 0 00001200\n",
                               "index.noun", 'n', dictionary.index));
  const std::vector<std::string> statements = module_statements(dictionary);
  EXPECT_THAT(statements, ::testing::IsSupersetOf({"Scissors are a kind of edge tool.",
                                                   "Scissors have a blade as a part.",
                                                   "A blade is part of scissors.",
                                                   "A kind of edge tool is scissors.",
                                                   "Darts is a kind of board game.",
                                                   "The Balkan Wars are an instance of a war.",
                                                   "The Black Hills are an instance of a mountain.",
                                                   "Grand Rapids is an instance of a city.",
                                                   "The Cotswolds are an instance of a mountain.",
                                                   "Queens is an instance of a city.",
                                                   "The Low Countries are an instance of a region.",
                                                   "The House of Lords is an instance of a region.",
                                                   "Rockies are an instance of a mountain.",
                                                   "Caucasus is an instance of a mountain."}));
}

// Beyond things counted one by one, a plural names several things in every file but those of
// games, diseases, substances and measures ("Letters of administration are", "Baked goods are",
// a plural ending a noun of several words); the database's plural label tells of words whose
// singular is no noun ("Street clothes are", "Bifocals are"), but an act defined as one is one
// ("Sweepstakes is", "a lottery"). A place named by words ending in a plural takes a plural verb
// where its definition, or its broader term's, gathers such things ("The Aleutian Islands are",
// an archipelago, "a group of many islands"), not where it is one thing ("Cedar Rapids is").
TEST(WordnetModule, PluralsByFormLabelOrDefinitionTakeAPluralVerb) {
  Dictionary dictionary;
  ASSERT_TRUE(parse_data_file(
      "06295235 10 n 02 plural 0 plural_form 0 000 | the form of a word that is used to denote more than one\n"
      "06479665 10 n 01 legal_document 0 001 ~ 06502378 n 0000 | a document that states some contractual "
      "relationship or grants some right\n"
      "06502378 10 n 01 letters_of_administration 0 001 @ 06479665 n 0000 | a legal document naming someone to "
      "administer an estate\n"
      "06624161 10 n 01 letter 0 000 | a written message addressed to a person or organization\n"
      "00021265 13 n 01 food 0 001 ~ 07622061 n 0000 | any substance that can be metabolized by an animal to "
      "give energy and build tissue\n"
      "07622061 13 n 01 baked_goods 0 001 @ 00021265 n 0000 | foods (like breads and cakes and pastries) that are "
      "cooked in an oven\n"
      "05159725 07 n 01 good 0 000 | benefit\n"
      "03051540 06 n 01 clothing 0 001 ~ 04335693 n 0000 | a covering designed to be worn on a person's body\n"
      "04335693 06 n 01 street_clothes 0 002 @ 03051540 n 0000 ;u 06295235 n 0000 | ordinary clothing suitable "
      "for public appearances (as opposed to costumes or sports apparel or work clothes etc.)\n"
      "04272054 06 n 01 spectacles 0 001 ~ 02835915 n 0000 | optical instrument consisting of a frame that holds "
      "a pair of lenses\n"
      "02835915 06 n 01 bifocals 0 002 @ 04272054 n 0000 ;u 06295235 n 0000 | eyeglasses having two focal "
      "lengths, one for near vision and the other for far vision\n"
      "00512843 04 n 01 lottery 0 001 ~ 00513306 n 0000 | something that is regarded as a chance event\n"
      "00513306 04 n 01 sweepstakes 0 002 @ 00512843 n 0000 ;u 06295235 n 0000 | a lottery in which the prize "
      "consists of the money paid by the participants\n"
      "09203827 15 n 01 archipelago 0 001 ~i 09205509 n 0000 | a group of many islands in a large body of water\n"
      "09205509 15 n 01 Aleutian_Islands 0 001 @i 09203827 n 0000 | an archipelago in the North Pacific extending "
      "southwest from the Alaska Peninsula\n"
      "09316454 17 n 01 island 0 000 | a land mass (smaller than a continent) that is surrounded by water\n"
      "08524735 15 n 01 city 0 001 ~i 09128372 n 0000 | a large and densely populated urban area\n"
      "09128372 15 n 01 Cedar_Rapids 0 001 @i 08524735 n 0000 | a city in eastern Iowa\n"
      "09429387 17 n 01 rapid 0 000 | a part of a river where the current is very fast\n",
      "data.noun", 'n', dictionary.synsets));
  ASSERT_TRUE(parse_index_file("island n 1 0 1 0 09316454\nrapid n 1 0 1 0 09429387\n", "index.noun", 'n',
                               dictionary.index));
  const std::vector<std::string> statements = module_statements(dictionary);
  EXPECT_THAT(statements, ::testing::IsSupersetOf({"Letters of administration are a kind of legal document.",
                                                   "Baked goods are a kind of food.",
                                                   "Street clothes are a kind of clothing.",
                                                   "Bifocals are a kind of spectacles.",
                                                   "A kind of spectacles is bifocals.",
                                                   "Sweepstakes is a kind of lottery.",
                                                   "Aleutian Islands are an instance of an archipelago.",
                                                   "Cedar Rapids is an instance of a city."}));
}

// The sentence of the definition summary under `word`, or "(none)".
std::string summary_sentence(const writer::ModuleDescription& description, std::string_view word) {
  const std::string key = fmt::format("t\x1F{}\x1Fis", word);
  for (const writer::SummaryDescription& summary : description.summaries) {
    if (summary.key == key) return nlohmann::json::parse(summary.document)["s"][0][0];
  }
  return "(none)";
}

// A noun's gloss may start as a phrase of any article or number ("buildings for carrying on
// industrial labor"), so it follows the word and a colon as written.
TEST(WordnetModule, DefinitionSummariesReadAsSentences) {
  Dictionary dictionary;
  ASSERT_TRUE(parse_data_file(
      "00000100 20 n 01 spinach 0 001 @ 00000200 n 0000 | southwestern Asian plant widely cultivated for its "
      "succulent edible dark green leaves; \"spinach is rich in iron\"\n"
      "00000200 20 n 01 plant 0 001 ~ 00000100 n 0000 | buildings for carrying on industrial labor\n"
      "00000300 06 n 01 engine 0 001 @ 00000200 n 0000 | a machine used in warfare, such as a ram, catapult, etc.\n",
      "data.noun", 'n', dictionary.synsets));
  ASSERT_TRUE(parse_data_file("00000400 38 v 01 run 0 001 @ 00000500 v 0000 | move fast by using one's feet\n"
                              "00000500 38 v 01 travel 0 001 ~ 00000400 v 0000 | change location\n",
                              "data.verb", 'v', dictionary.synsets));
  ASSERT_TRUE(parse_data_file("00000600 00 a 01 big 0 001 ! 00000700 a 0101 | above average in size\n"
                              "00000700 00 a 01 small 0 001 ! 00000600 a 0101 | limited in size\n",
                              "data.adj", 'a', dictionary.synsets));
  ASSERT_TRUE(parse_index_file("engine n 1 0 1 0 00000300\nplant n 1 0 1 0 00000200\nspinach n 1 0 1 0 00000100\n",
                               "index.noun", 'n', dictionary.index));
  ASSERT_TRUE(parse_index_file("run v 1 0 1 0 00000400\n", "index.verb", 'v', dictionary.index));
  ASSERT_TRUE(parse_index_file("big a 1 0 1 0 00000600\n", "index.adj", 'a', dictionary.index));
  const auto made = make_module_description(dictionary, {});
  ASSERT_TRUE(made) << made.error().message;
  const struct {
    const char* word;
    const char* sentence;
  } cases[] = {
      {"spinach", "Spinach: southwestern Asian plant widely cultivated for its succulent edible dark green leaves."},
      {"plant", "Plant: buildings for carrying on industrial labor."},
      {"engine", "Engine: a machine used in warfare, such as a ram, catapult, etc."},
      {"run", "To run is to move fast by using one's feet."},
      {"big", "Big means above average in size."},
  };
  for (const auto& c : cases) EXPECT_EQ(summary_sentence(*made, c.word), c.sentence) << c.word;
}

// Each other word of a sense that leads to it gets the definition under its own key, led by
// itself and citing the sense's fact; a word whose first sense is another synset gets that
// synset's definition, and a word that names an entity keeps the entity's.
TEST(WordnetModule, OtherWordsOfASenseGetItsDefinitionUnderTheirOwnKey) {
  Dictionary dictionary;
  ASSERT_TRUE(parse_data_file("00000100 18 n 02 giant 0 hulk 0 001 @ 00000300 n 0000 | a very large person\n"
                              "00000200 18 n 03 brute 0 hulk 0 person 0 001 @ 00000300 n 0000 | a cruel person\n"
                              "00000300 03 n 01 person 0 002 ~ 00000100 n 0000 ~ 00000200 n 0000 | a human being\n",
                              "data.noun", 'n', dictionary.synsets));
  ASSERT_TRUE(parse_data_file("00000400 00 a 02 omnipresent 0 ubiquitous 0 001 ! 00000500 a 0101 | being present "
                              "everywhere at once\n"
                              "00000500 00 a 01 local 0 001 ! 00000400 a 0101 | not widespread\n",
                              "data.adj", 'a', dictionary.synsets));
  ASSERT_TRUE(parse_index_file("brute n 1 0 1 0 00000200\ngiant n 1 0 1 0 00000100\n"
                               "hulk n 2 0 2 0 00000200 00000100\nperson n 2 0 2 0 00000300 00000200\n",
                               "index.noun", 'n', dictionary.index));
  ASSERT_TRUE(parse_index_file("local a 1 0 1 0 00000500\nomnipresent a 1 0 1 0 00000400\n"
                               "ubiquitous a 1 0 1 0 00000400\n",
                               "index.adj", 'a', dictionary.index));
  const auto made = make_module_description(dictionary, {});
  ASSERT_TRUE(made) << made.error().message;
  const struct {
    const char* word;
    const char* sentence;
  } cases[] = {
      {"omnipresent", "Omnipresent means being present everywhere at once."},
      {"ubiquitous", "Ubiquitous means being present everywhere at once."},
      {"hulk", "Hulk: a cruel person."},
      {"giant", "Giant: a very large person."},
      {"person", "Person: a human being."},
  };
  for (const auto& c : cases) EXPECT_EQ(summary_sentence(*made, c.word), c.sentence) << c.word;
  EXPECT_EQ(made->summaries.size(), 7u) << "omnipresent, ubiquitous, local, giant, hulk, brute, person";

  const auto cited = [&](std::string_view word) {
    const std::string key = fmt::format("t\x1F{}\x1Fis", word);
    for (const writer::SummaryDescription& summary : made->summaries) {
      if (summary.key == key) return nlohmann::json::parse(summary.document)["s"][0][1][0].get<int>();
    }
    return -1;
  };
  EXPECT_EQ(cited("ubiquitous"), cited("omnipresent"));
  EXPECT_EQ(cited("hulk"), cited("brute"));
}

// The bare word's summary defines the sense it names, of whatever part of speech; a definition
// that restates the word it is filed under is led by the sense's first word instead.
TEST(WordnetModule, SummariesDefineTheSenseAWordNames) {
  const struct {
    const char* word;
    const char* sentence;
  } cases[] = {
      {"heavy", "Heavy means of comparatively great physical weight or density."},
      {"effect", "Effect: a phenomenon that follows and is caused by some previous phenomenon."},
      {"ephemeral", "Ephemeral means lasting a very short time."},
      {"capital of australia", "Canberra: the capital of Australia; located in southeastern Australia."},
      {"australian capital", "Australian capital: the capital of Australia; located in southeastern Australia."},
      // "Ottawa" in the definition names the river and changes nothing.
      {"capital of canada",
       "Ottawa: the capital of Canada (located in southeastern Ontario across the Ottawa river from Quebec)."},
      {"coumadin", "Warfarin: an anticoagulant (trade name Coumadin) use to prevent and treat a thrombus or embolus."},
  };
  for (const auto& c : cases) EXPECT_EQ(summary_sentence(sample_description(), c.word), c.sentence) << c.word;
}

// Links in the database's own format whose sentences would repeat one side in the other.
constexpr std::string_view kRepeatingNouns =
    "00000100 05 n 01 penguin 0 002 ~ 00000200 n 0000 ~ 00000300 n 0000 | flightless sea birds\n"
    "00000200 05 n 02 Adelie 0 Adelie_penguin 0 001 @ 00000100 n 0000 | a small penguin\n"
    "00000300 05 n 01 rock_hopper 0 001 @ 00000100 n 0000 | a crested penguin\n"
    "00000400 20 n 01 garlic 0 001 %p 00000500 n 0000 | a bulbous herb\n"
    "00000500 13 n 02 garlic 0 ail 0 001 #p 00000400 n 0000 | a bulb used as seasoning\n"
    "00000600 11 n 01 cause 0 001 + 00001000 v 0101 | what gives rise to an event\n"
    "00000700 15 n 02 town 0 township 0 001 + 00000700 n 0102 | an administrative division\n"
    "00000800 08 n 01 adrenal_gland 0 000 | an endocrine gland\n"
    "00000900 15 n 01 Aegean 0 000 | an arm of the Mediterranean\n";
constexpr std::string_view kRepeatingVerbs =
    "00001000 36 v 01 cause 0 001 + 00000600 n 0101 | give rise to\n"
    "00001100 29 v 02 sleep 0 kip 0 000 | be asleep\n"
    "00001200 29 v 01 cause_to_sleep 0 001 > 00001100 v 0000 | make fall asleep\n"
    "00001300 29 v 01 catch 0 001 ~ 00001400 v 0000 | contract\n"
    "00001400 29 v 01 catch_cold 0 001 @ 00001300 v 0000 | come down with a cold\n"
    "00001500 30 v 01 relax 0 001 > 00001600 v 0000 | make someone feel relaxed\n"
    "00001600 30 v 01 relax 1 000 | become less tense\n"
    "00001700 29 v 01 dress 0 001 ~ 00001800 v 0000 | put on clothes\n"
    "00001800 29 v 01 cross-dress 0 001 @ 00001700 v 0000 | wear clothes of the other sex\n"
    "00001900 35 v 01 kern 0 001 ! 00002000 v 0101 | remove the kern\n"
    "00002000 35 v 01 kern 1 001 ! 00001900 v 0101 | furnish with a kern\n";
constexpr std::string_view kRepeatingAdjectives =
    "00003000 00 a 01 dead 0 001 & 00003100 s 0000 | no longer alive\n"
    "00003100 00 s 01 brain_dead 0 001 & 00003000 a 0000 | with irreversible brain damage\n"
    "00003200 02 a 01 adrenal 0 001 \\ 00000800 n 0101 | of the adrenal glands\n"
    "00003300 01 a 01 Aegean 0 001 \\ 00000900 n 0101 | of the Aegean Sea\n";
constexpr std::string_view kRepeatingNounIndex = "garlic n 2 0 2 0 00000400 00000500\n";
constexpr std::string_view kRepeatingVerbIndex =
    "relax v 2 0 2 0 00001500 00001600\n"
    "kern v 2 0 2 0 00001900 00002000\n";

// A sentence whose sides repeat each other says nothing and must not lead an answer: a word
// beside itself in another part of speech, a verb phrase beside its own verb, two readings of
// one verb, an entity beside itself. Noun compounds naming their head, two senses of one noun,
// opposite readings and hyphenated compounds say something and stay.
TEST(WordnetModule, WritesNoSentenceWhoseSidesRepeatEachOther) {
  Dictionary dictionary;
  ASSERT_TRUE(parse_data_file(kRepeatingNouns, "data.noun", 'n', dictionary.synsets));
  ASSERT_TRUE(parse_data_file(kRepeatingVerbs, "data.verb", 'v', dictionary.synsets));
  ASSERT_TRUE(parse_data_file(kRepeatingAdjectives, "data.adj", 'a', dictionary.synsets));
  ASSERT_TRUE(parse_index_file(kRepeatingNounIndex, "index.noun", 'n', dictionary.index));
  ASSERT_TRUE(parse_index_file(kRepeatingVerbIndex, "index.verb", 'v', dictionary.index));
  const auto made = make_module_description(dictionary, {});
  ASSERT_TRUE(made) << made.error().message;
  std::vector<std::string> statements;
  for (const writer::FactDescription& fact : made->facts) statements.push_back(fact.statement);
  EXPECT_THAT(statements, ::testing::UnorderedElementsAre(
                              "A kind of penguin is Adelie.", "A kind of penguin is a rock hopper.",
                              "Adelie is a kind of penguin.", "A rock hopper is a kind of penguin.",
                              "A garlic has a garlic (ail) as a part.", "A garlic (ail) is part of a garlic.",
                              "One way to dress is to cross-dress.", "To cross-dress is a way to dress.",
                              "Kern is the opposite of kern (verb).", "Kern (verb) is the opposite of kern.",
                              "Dead is similar to brain dead.", "Brain dead is similar to dead.",
                              "Adrenal pertains to adrenal gland.",
                              // The other words of the synsets.
                              "Adelie is another word for Adelie penguin.", "Garlic is another word for ail.",
                              "Town is another word for township.", "Sleep is another word for kip."));
}

// The other words of a synset are facts of its sense that join it to itself; a synset of one
// word has none.
TEST(WordnetModule, OtherWordsOfASynsetAreFactsOfItsSense) {
  const auto other_words = [](const std::string& entity) {
    std::vector<std::string> statements;
    for (const writer::FactDescription& fact : sample_description().facts) {
      if (fact.relation == "EQUIVALENT_TO" && fact.subject == entity) {
        EXPECT_EQ(fact.object, entity);
        statements.push_back(fact.statement);
      }
    }
    return statements;
  };
  EXPECT_EQ(other_words(name_of('n', 2084071)),
            (std::vector<std::string>{"Dog is another word for domestic dog.", "Dog is another word for Canis familiaris."}));
  EXPECT_EQ(other_words(name_of('n', 7818277)), (std::vector<std::string>{"Garlic is another word for ail."}));
  EXPECT_TRUE(other_words(name_of('n', 2062744)).empty());
}

// A field or a region is named as the glosses name it, bare or after "the", however they use its
// word otherwise: "in the United Kingdom", "in the field of law" though "a law" is counted; and a
// field is one, whatever its form.
TEST(WordnetModule, FieldsAndRegionsAreNamedNeverCounted) {
  const std::vector<std::string> statements = noun_statements(
      "00000100 15 n 01 United_Kingdom 0 001 -r 00000110 n 0000 | a monarchy in northwestern Europe; \"the "
      "United Kingdom is an island nation\"; \"the United Kingdom and France\"\n"
      "00000110 06 n 01 lorry 0 001 ;r 00000100 n 0000 | a large truck\n"
      "00000200 09 n 01 law 0 001 -c 00000210 n 0000 | the learned profession of lawyers; \"a law was "
      "passed\"; \"two laws\"\n"
      "00000210 04 n 01 probate 0 001 ;c 00000200 n 0000 | the act of proving that a will is valid\n"
      "00000300 04 n 01 performing_arts 0 001 -c 00000310 n 0000 | arts or skills that require public "
      "performance\n"
      "00000310 04 n 01 encore 0 001 ;c 00000300 n 0000 | an extra performance\n",
      "art n 1 0 1 0 00000300\n");
  EXPECT_THAT(statements, ::testing::IsSupersetOf({"Lorry is used in the United Kingdom.",
                                                   "The United Kingdom is a region that uses the term lorry.",
                                                   "Probate is a term in the field of law.",
                                                   "Law is a field that uses the term probate.",
                                                   "Performing arts is a field that uses the term encore."}));
}

// A food or a substance that holds a substance is stuff too; a plant that holds one is counted.
TEST(WordnetModule, FoodsThatHoldASubstanceAreStuff) {
  const std::vector<std::string> statements = noun_statements(
      "00000100 13 n 01 taro 0 001 #s 00000110 n 0000 | edible starchy tuberous root\n"
      "00000110 13 n 01 poi 0 001 %s 00000100 n 0000 | a Hawaiian dish of fermented taro\n"
      "00000200 20 n 01 olive_tree 0 001 %s 00000210 n 0000 | evergreen tree; \"an olive tree\"\n"
      "00000210 27 n 01 olive_oil 0 001 #s 00000200 n 0000 | oil from olives\n");
  EXPECT_THAT(statements, ::testing::IsSupersetOf({"Taro is a substance in poi.", "Poi contains taro.",
                                                   "Olive oil is a substance in an olive tree.",
                                                   "An olive tree contains olive oil."}));
}

// A word that ends with its own stop ends the sentence: "... Schlesinger Jr.", not "Jr..".
TEST(WordnetModule, AWordEndingWithAStopEndsTheSentence) {
  EXPECT_THAT(noun_statements("00000100 18 n 02 Schlesinger 0 Arthur_Meier_Schlesinger_Jr. 0 000 | United States "
                              "historian\n"),
              ::testing::Contains("Schlesinger is another word for Arthur Meier Schlesinger Jr."));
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

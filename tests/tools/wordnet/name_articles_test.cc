#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/tools/wordnet/module_statements.h"
#include "tools/wordnet/wordnet_module.h"

namespace tolvaran::wordnet {
namespace {

using ::testing::Contains;

// An eponym of a disease or a law is a name.
TEST(NameArticles, EponymsOfStatesAndLawsTakeNoArticle) {
  Dictionary dictionary;
  ASSERT_TRUE(parse_data_file(
      "00000100 26 n 01 disease 0 000 | an impairment of health; \"a disease of the lymph tissue\"\n"
      "00000110 26 n 01 Hodgkin's_disease 0 001 @ 00000100 n 0000 | a malignant disorder in which there is "
      "progressive (but painless) enlargement of lymph tissue\n"
      "00000200 09 n 01 law 0 000 | a generalization that describes recurring facts or events in nature; \"a "
      "law of gases\"\n"
      "00000210 09 n 02 Avogadro's_law 0 Avogadro's_hypothesis 0 001 @ 00000200 n 0000 | the principle that "
      "equal volumes of all gases contain equal numbers of molecules\n",
      "data.noun", 'n', dictionary.synsets));
  ASSERT_TRUE(parse_index_file("disease n 1 0 1 0 00000100\nlaw n 1 0 1 0 00000200\n", "index.noun", 'n',
                               dictionary.index));
  const std::vector<std::string> statements = module_statements(dictionary);
  EXPECT_THAT(statements, Contains(::testing::StartsWith("Hodgkin's disease is a kind of ")));
  EXPECT_THAT(statements, Contains(::testing::StartsWith("Avogadro's law is a kind of ")));
}

// A name before a plural is a modifier, as before a singular: "the Rhone and Saone and Isere
// rivers" uses none of the three names, so the Isere reads as the rivers the glosses do use.
// "flows" is no such plural: "flow" is a verb too.
TEST(NameArticles, NamesBeforeAPluralNounAreModifiers) {
  Dictionary dictionary;
  ASSERT_TRUE(parse_data_file(
      "00000100 17 n 01 river 0 005 ~i 00000110 n 0000 ~i 00000120 n 0000 ~i 00000130 n 0000 ~i 00000140 n 0000 "
      "~i 00000150 n 0000 | a large natural stream of water; \"boats on the Nile\"; \"a bridge over the "
      "Danube\"; \"the mouth of the Rhine\"\n"
      "00000110 17 n 01 Nile 0 001 @i 00000100 n 0000 | the world's longest river\n"
      "00000120 17 n 01 Danube 0 001 @i 00000100 n 0000 | the second longest river in Europe\n"
      "00000130 17 n 01 Rhine 0 001 @i 00000100 n 0000 | a major European river\n"
      "00000140 17 n 01 Isere 0 001 @i 00000100 n 0000 | a river in southeastern France\n"
      "00000150 17 n 01 Neckar 0 001 @i 00000100 n 0000 | a river in southwestern Germany\n"
      "00000200 15 n 01 Dauphine 0 000 | a mountainous region of eastern France drained by the Rhone and Saone "
      "and Isere rivers; \"where the Rhine and Neckar flows meet\"\n",
      "data.noun", 'n', dictionary.synsets));
  ASSERT_TRUE(parse_index_file("flow n 1 0 1 0 00000300\nriver n 1 0 1 0 00000100\n", "index.noun", 'n',
                               dictionary.index));
  ASSERT_TRUE(parse_index_file("flow v 1 0 1 0 00000400\n", "index.verb", 'v', dictionary.index));
  const std::vector<std::string> statements = module_statements(dictionary);
  EXPECT_THAT(statements, Contains("The Isere is an instance of a river."));
  EXPECT_THAT(statements, Contains("Neckar is an instance of a river."));  // "and Neckar flows"
}

// A name used too little to tell is read with the longer names it heads: "Ireland and Hebrides"
// once, "the Inner Hebrides" and "the Outer Hebrides" thrice. Only the name's own uses tell of
// its class: the islands below are used bare, so Svalbard, never used, stays bare.
TEST(NameArticles, NamesUsedLittleReadWithTheLongerNamesTheyHead) {
  Dictionary dictionary;
  ASSERT_TRUE(parse_data_file(
      "00000100 17 n 01 archipelago 0 004 ~i 00000110 n 0000 ~i 00000120 n 0000 ~i 00000130 n 0000 ~i 00000140 n "
      "0000 | a group of many islands in a large body of water\n"
      "00000110 15 n 01 Hebrides 0 001 @i 00000100 n 0000 | a group of more than 500 islands off the western "
      "coast of Scotland\n"
      "00000120 15 n 01 Antilles 0 001 @i 00000100 n 0000 | the islands of the West Indies\n"
      "00000130 15 n 01 Melanesia 0 001 @i 00000100 n 0000 | the islands in the South Pacific; \"settlers in "
      "Melanesia came from Polynesia\"\n"
      "00000140 15 n 01 Svalbard 0 001 @i 00000100 n 0000 | a Norwegian archipelago in the Arctic Ocean\n"
      "00000150 15 n 01 Inner_Hebrides 0 000 | the islands nearer the mainland; \"Skye is the largest of the "
      "Inner Hebrides\"\n"
      "00000160 15 n 01 Outer_Hebrides 0 000 | the islands farther out; \"ferries to the Outer Hebrides\"; \"the "
      "Outer Hebrides and the Inner Hebrides\"\n"
      "00000170 15 n 01 Greater_Antilles 0 000 | the larger islands; \"Cuba is in the Greater Antilles\"\n"
      "00000180 15 n 01 Lesser_Antilles 0 000 | the smaller islands; \"the Lesser Antilles and the Greater "
      "Antilles\"\n"
      "00000190 20 n 01 bog_pimpernel 0 000 | perennial of Europe and Ireland and Hebrides; \"grows in Jamaica "
      "and Antilles\"\n",
      "data.noun", 'n', dictionary.synsets));
  const std::vector<std::string> statements = module_statements(dictionary);
  for (const char* statement : {
           "The Hebrides is an instance of an archipelago.",
           "The Antilles is an instance of an archipelago.",
           "Melanesia is an instance of an archipelago.",
           "Svalbard is an instance of an archipelago.",
       }) {
    EXPECT_THAT(statements, Contains(statement));
  }
}

// A name never used takes "the" where two uses of the names with its head both take it ("the
// Brooklyn Bridge" as "the Golden Gate Bridge"); two that do not tell nothing, and a person takes
// none by a head ("Crazy Horse", though "the Trojan Horse").
TEST(NameArticles, TwoUsesOfAHeadAllAfterTheTellOfAnUnusedName) {
  Dictionary dictionary;
  ASSERT_TRUE(parse_data_file(
      "04366367 06 n 01 suspension_bridge 0 003 ~i 02898093 n 0000 ~i 03451798 n 0000 ~i 02905918 n 0000 | a "
      "bridge that has a roadway supported by cables\n"
      "02898093 06 n 01 Brooklyn_Bridge 0 001 @i 04366367 n 0000 | a suspension bridge over the East River\n"
      "03451798 06 n 01 Golden_Gate_Bridge 0 001 @i 04366367 n 0000 | a suspension bridge across the Golden "
      "Gate; \"the Golden Gate Bridge was opened in 1937\"\n"
      "02905918 06 n 01 George_Washington_Bridge 0 001 @i 04366367 n 0000 | a suspension bridge over the Hudson; "
      "\"traffic on the George Washington Bridge\"\n"
      "10164233 18 n 01 chief 0 002 ~i 11011123 n 0000 ~i 11011200 n 0000 | the leader of a group\n"
      "11011123 18 n 01 Crazy_Horse 0 001 @i 10164233 n 0000 | a chief of the Sioux\n"
      "11011200 18 n 01 Sitting_Bull 0 001 @i 10164233 n 0000 | a chief of the Sioux; \"like the Trojan Horse "
      "and the Wooden Horse\"\n"
      "03357376 06 n 01 Trojan_Horse 0 000 | a large hollow wooden figure of a horse\n"
      "04597913 06 n 01 Wooden_Horse 0 000 | a gymnastic horse\n",
      "data.noun", 'n', dictionary.synsets));
  const std::vector<std::string> statements = module_statements(dictionary);
  EXPECT_THAT(statements, ::testing::IsSupersetOf({"The Brooklyn Bridge is an instance of a suspension bridge.",
                                                   "Crazy Horse is an instance of a chief."}));
}

// A leading topic in parentheses labels a sense and is no use of the name in it: "(New
// Testament) the rising of the body" three times beside "the New Testament" twice leaves the
// name used after "the".
TEST(NameArticles, TopicLabelsAreNoUsesOfTheirNames) {
  Dictionary dictionary;
  ASSERT_TRUE(parse_data_file(
      "00000100 10 n 01 New_Testament 0 001 %p 00000110 n 0000 | the collection of books of the Gospels\n"
      "00000110 10 n 01 Mark 0 001 #p 00000100 n 0000 | the second of the four Gospels in the New Testament\n"
      "00000120 04 n 01 resurrection 0 000 | (New Testament) the rising of the body of Jesus\n"
      "00000130 04 n 01 ascension 0 000 | (New Testament) the rising of the body of Jesus into heaven\n"
      "00000140 18 n 01 Magus 0 000 | (New Testament) a sage from the East; \"the Magi of the New Testament\"\n",
      "data.noun", 'n', dictionary.synsets));
  const std::vector<std::string> statements = module_statements(dictionary);
  EXPECT_THAT(statements, Contains("Mark is part of the New Testament."));
  EXPECT_THAT(statements, Contains("The New Testament has Mark as a part."));
}

// "The" before an adjective before a name is the name's: "the central Sierra Nevada" and "the
// high Sierra Nevada" with "in the Sierra Nevada" outweigh "slopes of Sierra Nevada" twice.
TEST(NameArticles, TheBeforeAnAdjectiveIsTheNames) {
  Dictionary dictionary;
  ASSERT_TRUE(parse_data_file(
      "00000100 17 n 01 Sierra_Nevada 0 001 %p 00000110 n 0000 | a mountain range in eastern California\n"
      "00000110 17 n 01 Whitney 0 001 #p 00000100 n 0000 | a mountain peak; \"hiking in the Sierra Nevada\"\n"
      "00000120 20 n 01 lupine 0 000 | a plant of the western slopes of Sierra Nevada; \"foothills of Sierra "
      "Nevada\"\n"
      "00000130 18 n 01 Miwok 0 000 | a people of the central Sierra Nevada; \"meadows of the high Sierra "
      "Nevada\"\n"
      // A name of one word used only after "the" and an adjective is a counted noun there.
      "00000140 17 n 01 Vega 0 001 #m 00000150 n 0000 | the brightest star in Lyra\n"
      "00000150 08 n 01 Lyra 0 001 %m 00000140 n 0000 | a constellation; \"the star Vega\"\n"
      "00000160 11 n 01 Punic_War 0 001 %p 00000170 n 0000 | a war; \"the second Punic War\"\n"
      "00000170 15 n 01 Cannae 0 001 #p 00000160 n 0000 | a battle of 216 BC\n",
      "data.noun", 'n', dictionary.synsets));
  ASSERT_TRUE(parse_index_file(
      "central a 1 0 1 0 00000200\nhigh a 1 0 1 0 00000210\nsecond a 1 0 1 0 00000220\nstar a 1 0 1 0 00000230\n",
      "index.adj", 'a', dictionary.index));
  const std::vector<std::string> statements = module_statements(dictionary);
  EXPECT_THAT(statements, Contains("Whitney is part of the Sierra Nevada."));
  EXPECT_THAT(statements, Contains("Cannae is part of the Punic War."));
  EXPECT_THAT(statements, Contains("Vega is a member of Lyra."));
}

// The glosses drop "the" before an adjective and a name ("a shrub of southeastern United
// States"); where they also write "the" before the same kind of phrase, the clipped uses tell
// nothing and the name reads as its other uses do.
TEST(NameArticles, ClippedUsesAfterAnAdjectiveTellNothing) {
  Dictionary dictionary;
  ASSERT_TRUE(parse_data_file(
      "00000100 15 n 01 United_States 0 001 %p 00000110 n 0000 | a republic; \"born in the United States\"\n"
      "00000110 15 n 01 Ohio 0 001 #p 00000100 n 0000 | a state of the eastern United States\n"
      "00000120 20 n 01 titi 0 000 | a shrub of southeastern United States\n"
      "00000130 20 n 01 sumac 0 000 | a shrub of southeastern United States\n"
      "00000140 20 n 01 yaupon 0 000 | a holly of southeastern United States\n"
      "00000150 15 n 01 Kent 0 001 #p 00000160 n 0000 | a county of southeastern England\n"
      "00000160 15 n 01 England 0 001 %p 00000150 n 0000 | a part of Britain; \"the history of England\"\n",
      "data.noun", 'n', dictionary.synsets));
  ASSERT_TRUE(parse_index_file("eastern a 1 0 1 0 00000200\nsoutheastern a 1 0 1 0 00000210\n", "index.adj", 'a',
                               dictionary.index));
  const std::vector<std::string> statements = module_statements(dictionary);
  EXPECT_THAT(statements, Contains("Ohio is part of the United States."));
  EXPECT_THAT(statements, Contains("Kent is part of England."));  // never after "the" and an adjective
}

// A name ending in a common noun that nothing tells of may take "the" or not ("the Highway Code",
// "Teapot Dome"): it is named as a term, from either side. A place is named bare, as most are
// ("Park Avenue").
TEST(NameArticles, NamesNothingTellsOfAreNamedAsTerms) {
  const std::vector<std::string> statements = noun_statements(
      "00000100 10 n 01 code 0 001 ~i 00000110 n 0000 | a set of rules; \"a code of conduct\"\n"
      "00000110 10 n 01 Highway_Code 0 001 @i 00000100 n 0000 | the rules for road users in Britain\n"
      "00000200 15 n 01 avenue 0 001 ~i 00000210 n 0000 | a wide street; \"an avenue\"\n"
      "00000210 15 n 01 Park_Avenue 0 001 @i 00000200 n 0000 | a street in Manhattan\n",
      "avenue n 1 0 1 0 00000200\ncode n 1 0 1 0 00000100\n");
  for (const char* statement :
       {"The term \"Highway Code\" names an instance of a code.", "An instance of a code is called \"Highway Code\".",
        "Park Avenue is an instance of an avenue."}) {
    EXPECT_THAT(statements, Contains(statement));
  }
}

// An instance is one particular thing, never "a" thing of many: a person's name that ends in one
// is a name whatever its first word ("du Maurier"); another instance is named as a term. A sense
// that is also a class keeps its article ("a chest").
TEST(NameArticles, InstancesAreNeverCounted) {
  const std::vector<std::string> statements = noun_statements(
      "00000100 18 n 01 writer 0 001 ~i 00000110 n 0000 | a person who writes; \"a writer\"\n"
      "00000110 18 n 01 du_Maurier 0 001 @i 00000100 n 0000 | British writer\n"
      "00000200 06 n 01 box 0 001 ~ 00000210 n 0000 | a container; \"a box\"\n"
      "00000210 06 n 01 chest 0 002 @ 00000200 n 0000 ~i 00000220 n 0000 | a box with a lid; \"a chest\"\n"
      "00000220 06 n 01 Pandora's_box 0 001 @i 00000210 n 0000 | a box that Zeus gave to Pandora\n",
      "box n 1 0 1 0 00000200\nchest n 1 0 1 0 00000210\n");
  for (const char* statement :
       {"Du Maurier is an instance of a writer.", "An instance of a writer is du Maurier.",
        "The term \"Pandora's box\" names an instance of a chest.", "A chest is a kind of box."}) {
    EXPECT_THAT(statements, Contains(statement));
  }
}

}  // namespace
}  // namespace tolvaran::wordnet

#include "tools/wordnet/noun_articles.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/tools/wordnet/module_statements.h"
#include "tools/wordnet/word_uses.h"
#include "tools/wordnet/wordnet_module.h"

namespace tolvaran::wordnet {
namespace {

using ::testing::Contains;

// Nouns whose articles come from the glosses' own use of them: "tea", "information" and
// "paste" are used often and seldom or never counted; "cold", "clove" and "crocodile" are
// counted ("a cold", "cloves", "crocodiles"). The glosses of the last lines only lend uses.
constexpr std::string_view kNouns =
    "00000100 09 n 01 information 0 001 @ 00000110 n 0000 | knowledge acquired through study\n"
    "00000110 10 n 01 message 0 000 | what a communication is about\n"
    "00000200 05 n 01 crocodile 0 000 | large reptile; \"crocodiles bask in the sun\"\n"
    "00000210 05 n 01 African_crocodile 0 001 @ 00000200 n 0000 | a crocodile of Africa\n"
    "00000300 05 n 02 Phyllostomus_hastatus 0 spear-nosed_bat 0 001 @ 00000310 n 0000 | a large bat\n"
    "00000310 05 n 01 leafnose_bat 0 000 | a bat with a leaflike nose\n"
    "00000320 05 n 02 Phyllostomus 0 genus_Phyllostomus 0 000 | type genus of leafnose bats\n"
    "00000400 18 n 01 Canadian 0 001 @ 00000410 n 0000 | a native or inhabitant of Canada\n"
    "00000410 18 n 01 North_American 0 000 | a native or inhabitant of North America\n"
    "00000420 18 n 01 Einstein 0 001 @i 00000430 n 0000 | physicist born in Germany\n"
    "00000430 18 n 01 physicist 0 000 | a scientist trained in physics\n"
    "00000500 14 n 01 brave 0 001 @ 00000510 n 0000 | people who are brave\n"
    "00000520 14 n 01 class 0 001 @ 00000510 n 0000 | people having the same social status\n"
    "00000510 14 n 01 people 0 000 | any group of human beings\n"
    "00000600 13 n 01 beverage 0 001 ~ 00000610 n 0000 | any liquid suitable for drinking\n"
    "00000610 13 n 01 tea 0 002 @ 00000600 n 0000 ~ 00000620 n 0000 | a beverage made by steeping leaves\n"
    "00000620 13 n 01 cuppa 0 001 @ 00000610 n 0000 | a cup of tea\n"
    "00000700 04 n 01 administration 0 001 @ 00000710 n 0000 | the act of administering medication\n"
    "00000710 04 n 01 medication 0 000 | the act of treating with drugs\n"
    "00000800 26 n 02 cold 0 common_cold 0 001 %p 00000810 n 0000 | a mild viral infection of the nose\n"
    "00000810 26 n 01 rhinorrhea 0 000 | persistent watery mucus discharge from the nose\n"
    "00000820 26 n 01 pregnancy 0 000 | the state of being pregnant\n"
    "00000900 20 n 01 chamomile 0 001 #s 00000910 n 0000 | Eurasian plant with white-rayed flowers\n"
    "00000910 13 n 01 camomile_tea 0 000 | a tea made from chamomile flowers\n"
    "00000920 13 n 01 clove 0 001 @ 00000930 n 0000 | one of the bulblets of a garlic bulb\n"
    "00000930 13 n 01 garlic 0 000 | aromatic bulb used as seasoning\n"
    "00000940 13 n 01 tomato_paste 0 001 @ 00000950 n 0000 | thick concentrated tomato puree\n"
    "00000950 13 n 01 ingredient 0 000 | food that is a component of a mixture in cooking\n"
    "00001000 03 n 01 usage 0 000 | \"iced tea is a cooling drink\"; \"she had tea\"; \"tea with milk\"; \"green "
    "tea\"; \"weak tea\"; \"hot tea\"; \"more tea\"; \"tea or coffee\"; \"black tea\"\n"
    "00001010 03 n 01 usage 1 000 | \"news is information\"; \"more information\"; \"information about it\"; "
    "\"give information\"; \"information theory\"; \"no information\"; \"some information\"; \"information "
    "retrieval\"; \"information age\"; \"information desk\"\n"
    "00001020 03 n 01 usage 2 000 | \"a paste of flour\"; \"almond paste\"; \"fish paste\"; \"paste it\"; "
    "\"curry paste\"; \"he has a cold\"; \"peel two cloves\"; \"a clove of garlic\"\n";

// "brave" is an adjective too, "class" is not; "crocodile" is a noun, so "African crocodile" is
// no binomial.
constexpr std::string_view kAdjectiveIndex = "brave a 1 0 1 0 00000100\n";
constexpr std::string_view kNounIndex = "crocodile n 1 0 1 0 00000200\n";

// The statements of the module made from the dictionary; none, with a failure, when it cannot be made.
std::vector<std::string> statements_of(std::string_view nouns) {
  Dictionary dictionary;
  EXPECT_TRUE(parse_data_file(nouns, "data.noun", 'n', dictionary.synsets));
  EXPECT_TRUE(parse_index_file(kAdjectiveIndex, "index.adj", 'a', dictionary.index));
  EXPECT_TRUE(parse_index_file(kNounIndex, "index.noun", 'n', dictionary.index));
  return module_statements(dictionary);
}

TEST(NounArticles, TheGlossesUseDecidesTheArticle) {
  const std::vector<std::string> statements = statements_of(kNouns);
  for (const char* statement : {
           "Information is a kind of message.",              // used often, never counted
           "An African crocodile is a kind of crocodile.",   // a capitalised word before a counted noun
           "Phyllostomus hastatus is a kind of leafnose bat.",  // a scientific name
           "A Canadian is a kind of North American.",        // a kind of person, though capitalised
           "Einstein is an instance of a physicist.",        // a person's name
           "The brave is a kind of people.",                 // an adjective defined as people
           "A class is a kind of people.",
           "Tea is a kind of beverage.",
           "A kind of tea is called \"cuppa\".",              // a food never used, whose kin tell nothing
           "Administration is a kind of medication.",        // an act
           "A cold has rhinorrhea as a part.",               // a state the glosses count
           "Chamomile is a substance in camomile tea.",      // what is a substance in a thing is stuff
           "A clove is a kind of garlic.",                   // food the glosses count
           "Tomato paste is a kind of ingredient.",          // food the glosses seldom count
       }) {
    EXPECT_THAT(statements, Contains(statement));
  }
}

// Each line shows one kind of evidence the glosses give beyond counting a word: how they use a
// name ("the Beaufort scale", "Robert the Bruce"), the names with the same head ("the Gobi
// Desert"), a rank beside a name ("family Diomedeidae"), "the" before a word they never count
// ("the sun"), a sense's own examples ("a fierce wrestle"; not "a glassy smoothness", a figure of a
// quality the glosses never count), a definition's plural head ("dried coriander seeds", though
// the plant is counted), a class that items are classed as, and a binomial.
constexpr std::string_view kEvidenceNouns =
    "00000100 24 n 01 Beaufort_scale 0 001 @ 00000110 n 0000 | a scale from 0 to 12 for the force of the wind\n"
    "00000110 24 n 01 scale 0 000 | an ordered reference standard\n"
    "00000120 19 n 01 moderate_breeze 0 001 #p 00000100 n 0000 | wind moving 13-18 knots; 4 on the Beaufort scale\n"
    "00000130 18 n 01 Bruce 0 001 @i 00000140 n 0000 | king of Scotland; \"Robert the Bruce defeated the English\"\n"
    "00000140 18 n 01 king 0 000 | a male sovereign\n"
    "00000200 05 n 02 Diomedeidae 0 family_Diomedeidae 0 001 @ 00000210 n 0000 | albatrosses; \"the Diomedeidae "
    "breed on islands\"\n"
    "00000210 05 n 01 bird_family 0 000 | a family of birds\n"
    "00000220 05 n 01 family_Procellariidae 0 001 @ 00000210 n 0000 | petrels\n"
    "00000240 06 n 01 family_Bible 0 001 @ 00000250 n 0000 | a large Bible kept by a family\n"
    "00000250 06 n 01 Bible 0 000 | the sacred writings of the Christian religions\n"
    "00000300 15 n 01 Namib_Desert 0 001 @i 00000310 n 0000 | a desert in Namibia\n"
    "00000310 15 n 01 desert 0 000 | arid land; \"the Gobi Desert is cold\"; \"the Mojave Desert; the Sahara Desert\"\n"
    "00000320 15 n 01 Gobi_Desert 0 000 | a desert in Asia\n"
    "00000330 15 n 01 Mojave_Desert 0 000 | a desert in California\n"
    "00000340 15 n 01 Sahara_Desert 0 000 | a desert in Africa\n"
    "00000400 17 n 01 sun 0 001 @ 00000410 n 0000 | the star that is the source of light and heat for the planets\n"
    "00000410 17 n 01 star 0 000 | a celestial body\n"
    "00000420 03 n 01 usage 0 000 | \"the sun rose\"; \"the sun set\"; \"the hot sun\"; \"under the sun\"; \"the "
    "sun shone\"; \"the sun is hot\"; \"the rising sun\"; \"sun and moon\"; \"the sun\"; \"the sun\"; \"the sun\"\n"
    "00000500 04 n 01 wrestle 0 001 @ 00000510 n 0000 | the act of engaging in close hand-to-hand combat; \"they had "
    "a fierce wrestle\"\n"
    "00000510 04 n 01 struggle 0 000 | an energetic attempt to achieve something\n"
    "00000520 07 n 01 smoothness 0 001 @ 00000530 n 0000 | the quality of having a level and even surface; \"the "
    "water was a glassy smoothness\"\n"
    "00000530 07 n 01 evenness 0 000 | the quality of being regular and orderly\n"
    "00000540 07 n 01 polish 0 000 | a state of high smoothness; \"of great smoothness\"; \"its smoothness\"; \"her "
    "smoothness\"; \"their smoothness\"; \"such smoothness\"; \"more smoothness\"; \"silky smoothness\"; \"his "
    "smoothness\"; \"our smoothness\"\n"
    "00000600 13 n 01 coriander 0 001 @ 00000610 n 0000 | dried coriander seeds used whole or ground\n"
    "00000610 13 n 01 flavorer 0 000 | something added to food to give it flavor\n"
    "00000620 20 n 01 coriander 0 000 | Old World herb; \"a coriander in the garden\"; \"two corianders\"\n"
    "00000700 10 n 01 colloquialism 0 000 | a colloquial expression\n"
    "00000710 10 n 01 teaser 0 001 ;u 00000700 n 0000 | a puzzling question\n"
    "00000800 20 n 02 Sarcoscypha_coccinea 0 scarlet_cup 0 001 @ 00000810 n 0000 | a discomycete that heralds "
    "spring\n"
    "00000810 20 n 01 discomycete 0 000 | a fungus with a cup-shaped fruiting body\n";

constexpr std::string_view kEvidenceNounIndex =
    "coriander n 2 0 2 0 00000600 00000620\n"
    "desert n 1 0 1 0 00000310\n"
    "discomycete n 1 0 1 0 00000810\n"
    "seed n 1 0 1 0 00000900\n"
    "sun n 1 0 1 0 00000400\n";

TEST(NounArticles, EvidenceBeyondCountsDecidesTheArticle) {
  Dictionary dictionary;
  ASSERT_TRUE(parse_data_file(kEvidenceNouns, "data.noun", 'n', dictionary.synsets));
  ASSERT_TRUE(parse_index_file(kEvidenceNounIndex, "index.noun", 'n', dictionary.index));
  const std::vector<std::string> statements = module_statements(dictionary);
  for (const char* statement : {
           "A moderate breeze is part of the Beaufort scale.",      // used after "the"
           "Bruce is an instance of a king.",                       // "Robert the Bruce": part of a name
           "Diomedeidae is a kind of bird family.",                 // a rank beside the name
           "Family Procellariidae is a kind of bird family.",       // a rank before a name
           "A family Bible is a kind of Bible.",                    // a rank's word before a noun
           "The Namib Desert is an instance of a desert.",          // never used: read as the other deserts
           "The sun is a kind of star.",                            // mostly after "the", never counted
           "A wrestle is a kind of struggle.",                      // its own example counts it
           "Smoothness is a kind of evenness.",                     // a figure: uses never count the quality
           "Coriander is a kind of flavorer.",                      // defined by a plural
           "Teaser is classed as a colloquialism.",                 // one item of the class
           "Sarcoscypha coccinea is a kind of discomycete.",        // a binomial
       }) {
    EXPECT_THAT(statements, Contains(statement));
  }
}

// Nouns the glosses never use, read by what else the database tells: a substance defined as "a
// colorless poisonous gas" is stuff, a fruit one item as the fruits they count are; a river's
// name takes "the" as the rivers the glosses name do, a city's none as theirs; a word ending in
// "-ing" is an activity only on a verb's form ("bullfighting", not "mainspring"), and a name of several words ends as
// its head does ("passive resistance", but "an angle of incidence"); "the halt" keeps its own.
TEST(NounArticles, UnusedNounsReadByTheirKindClassAndForm) {
  Dictionary dictionary;
  ASSERT_TRUE(parse_data_file(
      "00000100 27 n 01 phosgene 0 001 @ 00000110 n 0000 | a colorless poisonous gas\n"
      "00000110 27 n 01 gas 0 000 | a fluid in the gaseous state\n"
      "00000200 13 n 01 quandong 0 001 @ 00000210 n 0000 | a red Australian fruit\n"
      "00000210 13 n 01 edible_fruit 0 000 | edible reproductive body of a seed plant\n"
      "00000220 13 n 01 apple 0 001 @ 00000210 n 0000 | fruit with red or yellow skin; \"she ate an apple\"\n"
      "00000230 13 n 01 pear 0 001 @ 00000210 n 0000 | sweet juicy gritty-textured fruit; \"she ate a pear\"\n"
      "00000240 13 n 01 plum 0 001 @ 00000210 n 0000 | any of numerous varieties of small smooth-skinned "
      "fruit; \"she ate a plum\"\n"
      "00000300 17 n 01 river 0 004 ~i 00000310 n 0000 ~i 00000320 n 0000 ~i 00000330 n 0000 ~i 00000340 n 0000 | "
      "a large natural stream of water; \"boats on the Nile\"; \"a bridge over the Danube\"; \"the mouth of "
      "the Rhine\"\n"
      "00000310 17 n 01 Nile 0 001 @i 00000300 n 0000 | the world's longest river\n"
      "00000320 17 n 01 Danube 0 001 @i 00000300 n 0000 | the second longest river in Europe\n"
      "00000330 17 n 01 Rhine 0 001 @i 00000300 n 0000 | a major European river\n"
      "00000340 17 n 01 Zambezi 0 001 @i 00000300 n 0000 | an African river; flows into the Indian Ocean\n"
      "00000400 15 n 01 city 0 004 ~i 00000410 n 0000 ~i 00000420 n 0000 ~i 00000430 n 0000 ~i 00000440 n 0000 | "
      "a large and densely populated urban area; \"a city of canals\"; \"flights to Paris\"; \"the road to Rome\"; \"born in Oslo\"\n"
      "00000410 15 n 01 Paris 0 001 @i 00000400 n 0000 | the capital of France\n"
      "00000420 15 n 01 Rome 0 001 @i 00000400 n 0000 | the capital of Italy\n"
      "00000430 15 n 01 Oslo 0 001 @i 00000400 n 0000 | the capital of Norway\n"
      "00000440 15 n 01 Lhasa 0 001 @i 00000400 n 0000 | the capital of Tibet\n"
      "00000500 06 n 01 mainspring 0 001 @ 00000510 n 0000 | the most important spring in a mechanical device\n"
      "00000510 06 n 01 spring 0 000 | a metal elastic device\n"
      "00000600 04 n 01 bullfighting 0 001 @ 00000610 n 0000 | the activity of fighting bulls in an arena\n"
      "00000610 04 n 01 blood_sport 0 000 | the sport of killing animals\n"
      "00000700 04 n 01 passive_resistance 0 001 @ 00000710 n 0000 | peaceful resistance to a government\n"
      "00000710 04 n 01 protest 0 000 | a formal declaration of disapproval\n"
      "00000800 23 n 01 angle_of_incidence 0 001 @ 00000810 n 0000 | the angle between a ray and the perpendicular\n"
      "00000810 23 n 01 angle 0 000 | the space between two lines that meet\n"
      "00000900 14 n 01 the_halt 0 001 @ 00000910 n 0000 | lame persons collectively\n"
      "00000910 14 n 01 lame 0 000 | people who are lame\n",
      "data.noun", 'n', dictionary.synsets));
  ASSERT_TRUE(parse_index_file("fight v 1 0 1 0 00000900\n", "index.verb", 'v', dictionary.index));
  const std::vector<std::string> statements = module_statements(dictionary);
  for (const char* statement : {
           "Phosgene is a kind of gas.",
           "A quandong is a kind of edible fruit.",
           "The Zambezi is an instance of a river.",
           "Lhasa is an instance of a city.",
           "A mainspring is a kind of spring.",
           "Bullfighting is a kind of blood sport.",
           "Passive resistance is a kind of protest.",  // the head of a name of several words
           "An angle of incidence is a kind of angle.",
           "The halt is a kind of lame.",  // a word that carries its article
       }) {
    EXPECT_THAT(statements, Contains(statement));
  }
}

// A singular noun right after a preposition is used as a mass noun ("after menopause", "in
// duodecimal notation", whose head "notation" is counted elsewhere). No evidence: a name written
// with a capital ("with Whitehead"), a use after a number ("to 100 fils"), a class ("a kind of
// chair"), a likening ("similar to kimono"), a plant ("flavored with verbena"), and a noun the
// glosses also count ("a composite sensory nerve").
TEST(NounArticles, NounsUsedBareAfterAPrepositionAreUncounted) {
  Dictionary dictionary;
  ASSERT_TRUE(parse_data_file(
      "00000100 10 n 01 duodecimal_notation 0 001 @ 00000110 n 0000 | any notation that uses 12 different characters\n"
      "00000110 10 n 01 mathematical_notation 0 000 | a notation for representing numbers\n"
      "00000120 23 n 01 duodecimal_digit 0 000 | a digit from 0 to 11 in duodecimal notation\n"
      "00000200 28 n 03 menopause 0 climacteric 1 change_of_life 0 001 @ 00000210 n 0000 | the time in a "
      "woman's life in which the menstrual cycle ends\n"
      "00000210 28 n 01 biological_time 0 000 | the time of an organism's life\n"
      "00000220 06 n 02 alendronate 0 Fosamax 0 000 | a tablet prescribed to prevent or treat osteoporosis in "
      "women after menopause\n"
      "00000300 08 n 02 whitehead 0 milium 0 001 @ 00000310 n 0000 | a small whitish lump in the skin due to a "
      "clogged sebaceous gland\n"
      "00000310 08 n 01 blemish 0 000 | a mark that spoils the appearance\n"
      "00000320 18 n 02 Russell 0 Bertrand_Russell 0 000 | English philosopher and mathematician who "
      "collaborated with Whitehead (1872-1970)\n"
      "00000400 23 n 01 fils 0 001 @ 00000410 n 0000 | a fractional monetary unit in Bahrain and Iraq\n"
      "00000410 23 n 01 fractional_monetary_unit 0 000 | a monetary unit that is valued at a fraction of the "
      "basic unit\n"
      "00000420 23 n 02 Yemeni_rial 0 rial 0 000 | the basic unit of money in Yemen; equal to 100 fils\n"
      "00000500 06 n 01 chair 0 001 @ 00000510 n 0000 | a seat for one person, with a support for the back\n"
      "00000510 06 n 01 seat 0 000 | furniture that is designed for sitting on\n"
      "00000520 06 n 01 rocker 0 000 | a kind of chair that rocks back and forth\n"
      "00000600 06 n 01 kimono 0 001 @ 00000610 n 0000 | a loose robe; imitated from robes originally worn "
      "by Japanese\n"
      "00000610 06 n 01 robe 0 000 | any loose flowing garment\n"
      "00000620 06 n 01 happi_coat 0 000 | a loose coat similar to kimono\n"
      "00000700 20 n 01 verbena 0 001 @ 00000710 n 0000 | any of numerous tropical or subtropical American "
      "plants\n"
      "00000710 20 n 01 herb 0 000 | a plant lacking a permanent woody stem\n"
      "00000720 13 n 01 verbena_tea 0 000 | an infusion flavored with verbena\n"
      "00000800 08 n 03 sensory_nerve 0 afferent_nerve 0 afferent 0 001 @ 00000810 n 0000 | a nerve that "
      "passes impulses from receptors toward or to the central nervous system\n"
      "00000810 08 n 01 nerve 0 000 | any bundle of nerve fibers running to various organs and tissues\n"
      "00000820 08 n 01 acoustic_nerve 0 000 | a composite sensory nerve supplying the hair cells\n"
      "00000830 08 n 01 glossopharyngeal_nerve 0 000 | sensory nerve to the pharynx and back of the tongue\n",
      "data.noun", 'n', dictionary.synsets));
  ASSERT_TRUE(parse_index_file("duodecimal_notation n 1 0 1 0 00000100\n"
                               "menopause n 1 0 1 0 00000200\n"
                               "notation n 1 0 1 0 00000110\n"
                               "sensory_nerve n 1 0 1 0 00000800\n",
                               "index.noun", 'n', dictionary.index));
  const std::vector<std::string> statements = module_statements(dictionary);
  for (const char* statement : {
           "Duodecimal notation is a kind of mathematical notation.",
           "Menopause is a kind of biological time.",
           "A whitehead is a kind of blemish.",
           "A fils is a kind of fractional monetary unit.",
           "A chair is a kind of seat.",
           "A kimono is a kind of robe.",
           "A verbena is a kind of herb.",
           "A sensory nerve is a kind of nerve.",
       }) {
    EXPECT_THAT(statements, Contains(statement));
  }
}

// A name never used takes "the" as a clear majority of its class's used names do. "Alabama" and
// "Arkansas" and "Colorado" name rivers and states, and the glosses' bare uses are the states'
// ("a river in Alabama"), so the rivers' vote is their other names' ("the Nile"); archipelagos, three with
// "the" and two without, tell nothing of "Svalbard".
TEST(NounArticles, ClassesTellOnlyByNamesOfOneThingAndAClearMajority) {
  Dictionary dictionary;
  ASSERT_TRUE(parse_data_file(
      "00000100 17 n 01 river 0 007 ~i 00000110 n 0000 ~i 00000120 n 0000 ~i 00000130 n 0000 ~i 00000140 n 0000 "
      "~i 00000150 n 0000 ~i 00000160 n 0000 ~i 00000170 n 0000 | a large natural stream of water; \"boats on the Nile\"; \"a bridge "
      "over the Danube\"; \"the mouth of the Rhine\"\n"
      "00000110 17 n 01 Nile 0 001 @i 00000100 n 0000 | the world's longest river\n"
      "00000120 17 n 01 Danube 0 001 @i 00000100 n 0000 | the second longest river in Europe\n"
      "00000130 17 n 01 Rhine 0 001 @i 00000100 n 0000 | a major European river\n"
      "00000140 17 n 01 Alabama 1 001 @i 00000100 n 0000 | a river in Alabama formed by the confluence of the "
      "Coosa and Tallapoosa\n"
      "00000150 17 n 01 Arkansas 1 001 @i 00000100 n 0000 | a river that rises in Colorado and flows through "
      "Kansas and Oklahoma and Arkansas\n"
      "00000160 17 n 01 Niger 1 001 @i 00000100 n 0000 | an African river; flows into the Gulf of Guinea\n"
      "00000170 17 n 01 Colorado 1 001 @i 00000100 n 0000 | a North American river\n"
      "00000200 15 n 01 American_state 0 003 ~i 00000210 n 0000 ~i 00000220 n 0000 ~i 00000230 n 0000 | one of "
      "the 50 states\n"
      "00000210 15 n 02 Alabama 0 Heart_of_Dixie 0 001 @i 00000200 n 0000 | a state in the southeastern United "
      "States on the Gulf of Mexico\n"
      "00000220 15 n 02 Arkansas 0 Land_of_Opportunity 0 001 @i 00000200 n 0000 | a south central state\n"
      "00000230 15 n 02 Colorado 0 Centennial_State 0 001 @i 00000200 n 0000 | a state in the Rocky Mountains\n"
      "00000300 17 n 01 archipelago 0 006 ~i 00000310 n 0000 ~i 00000320 n 0000 ~i 00000330 n 0000 ~i 00000340 n "
      "0000 ~i 00000350 n 0000 ~i 00000360 n 0000 | a group of many islands in a large body of water\n"
      "00000310 15 n 01 Malay_Archipelago 0 001 @i 00000300 n 0000 | a group of islands between Australia and Asia\n"
      "00000320 15 n 01 Bismarck_Archipelago 0 001 @i 00000300 n 0000 | a group of islands northeast of New "
      "Guinea; \"north of the Malay Archipelago and east of the Arctic Archipelago lies the Bismarck "
      "Archipelago\"\n"
      "00000330 15 n 01 Arctic_Archipelago 0 001 @i 00000300 n 0000 | all the islands north of mainland Canada\n"
      "00000340 15 n 01 Melanesia 0 001 @i 00000300 n 0000 | the islands in the South Pacific; \"settlers in "
      "Melanesia came from Polynesia\"\n"
      "00000350 15 n 01 Polynesia 0 001 @i 00000300 n 0000 | the islands in the central Pacific\n"
      "00000360 15 n 01 Svalbard 0 001 @i 00000300 n 0000 | a Norwegian archipelago in the Arctic Ocean\n",
      "data.noun", 'n', dictionary.synsets));
  const std::vector<std::string> statements = module_statements(dictionary);
  for (const char* statement : {
           "The Niger is an instance of a river.",
           "Svalbard is an instance of an archipelago.",
           "The Bismarck Archipelago is an instance of an archipelago.",  // its own uses
       }) {
    EXPECT_THAT(statements, Contains(statement));
  }
}

// A noun of several words that the glosses use mostly after "the" and never count names one
// thing ("the summer solstice"); not an artifact, of which they speak of the one at hand ("the
// front door" of a building), nor a noun they also count ("a big toe").
TEST(NounArticles, NounsOfSeveralWordsUsedAfterTheNameOneThing) {
  Dictionary dictionary;
  ASSERT_TRUE(parse_data_file(
      "00000100 28 n 03 summer_solstice 0 June_21 0 midsummer 0 001 @ 00000110 n 0000 | June 21, when the sun "
      "is at its northernmost point\n"
      "00000110 28 n 01 solstice 0 000 | either of the two times of the year when the sun is at its greatest "
      "distance from the celestial equator\n"
      "00000120 04 n 01 sun_dance 0 000 | a ceremonial dance performed by Amerindians at the summer solstice\n"
      "00000130 28 n 02 summer 0 summertime 0 000 | the warmest season of the year; in the northern hemisphere it "
      "extends from the summer solstice to the autumnal equinox\n"
      "00000200 06 n 02 front_door 0 front_entrance 0 001 @ 00000210 n 0000 | exterior door (at the entrance) at "
      "the front of a building\n"
      "00000210 06 n 01 exterior_door 0 000 | a door used to enter or exit a building\n"
      "00000220 06 n 01 front_porch 0 000 | a porch for the front door\n"
      "00000230 06 n 01 door_knocker 0 000 | a device attached to the front door\n"
      "00000300 08 n 02 big_toe 0 hallux 0 001 @ 00000310 n 0000 | the first largest innermost toe\n"
      "00000310 08 n 01 toe 0 000 | one of the digits of the foot\n"
      "00000320 08 n 01 bunion 0 000 | a painful swelling of the big toe; \"the big toe of a dancer\"; \"she "
      "stubbed a big toe\"\n",
      "data.noun", 'n', dictionary.synsets));
  const std::vector<std::string> statements = module_statements(dictionary);
  for (const char* statement : {
           "The summer solstice is a kind of solstice.",
           "A front door is a kind of exterior door.",
           "A big toe is a kind of toe.",
       }) {
    EXPECT_THAT(statements, Contains(statement));
  }
}

// A name "X of Y" the glosses never use, whose head X is a common noun, names the one X of Y
// ("the Star of David", "the Seven Wonders of the Ancient World", whose head is plural); not a
// person, nor one defined as one of its broader kind ("a master's degree in arts").
TEST(NounArticles, NamesOfOneXOfYTakeThe) {
  Dictionary dictionary;
  ASSERT_TRUE(parse_data_file(
      "00000100 10 n 02 Star_of_David 0 Shield_of_David 0 001 @ 00000110 n 0000 | a six-pointed star formed "
      "from two equilateral triangles; an emblem symbolizing Judaism\n"
      "00000110 25 n 01 hexagram 0 000 | a regular polygon formed by extending each of the sides of a regular "
      "hexagon\n"
      "00000200 06 n 01 Seven_Wonders_of_the_Ancient_World 0 001 @ 00000210 n 0000 | impressive monuments "
      "created in the ancient world that were regarded with awe\n"
      "00000210 06 n 01 memorial 0 000 | a structure erected to commemorate persons or events\n"
      "00000300 18 n 02 Joan_of_Arc 0 Jeanne_d'Arc 0 001 @i 00000310 n 0000 | French heroine and military "
      "leader\n"
      "00000310 18 n 01 martyr 0 000 | one who suffers for the sake of principle\n"
      "00000400 10 n 02 Master_of_Arts 0 MA 0 001 @ 00000410 n 0000 | a master's degree in arts and sciences\n"
      "00000410 10 n 01 master's_degree 0 000 | an academic degree higher than a bachelor's degree\n",
      "data.noun", 'n', dictionary.synsets));
  ASSERT_TRUE(parse_index_file("degree n 1 0 1 0 00000410\n"
                               "master n 1 0 1 0 00000410\n"
                               "star n 1 0 1 0 00000110\n"
                               "wonder n 1 0 1 0 00000200\n",
                               "index.noun", 'n', dictionary.index));
  const std::vector<std::string> statements = module_statements(dictionary);
  for (const char* statement : {
           "The Star of David is a kind of hexagram.",
           "The Seven Wonders of the Ancient World is a kind of memorial.",
           "Joan of Arc is an instance of a martyr.",
           "Master of Arts is a kind of master's degree.",
       }) {
    EXPECT_THAT(statements, Contains(statement));
  }
}

// A people's name used after "the" tells of the people ("missions gathered the Esselen") and of
// the people as a group ("the Tajik"), not of the language that shares it, which is read as if
// never used.
TEST(NounArticles, ThePeoplesUsesAreNotTheirLanguages) {
  Dictionary dictionary;
  ASSERT_TRUE(parse_data_file(
      "00000100 10 n 01 Esselen 0 001 @ 00000110 n 0000 | the Hokan language spoken by the Esselen\n"
      "00000110 10 n 01 Hokan 0 000 | a family of Amerindian languages spoken in California\n"
      "00000200 18 n 01 Esselen 1 001 @ 00000210 n 0000 | a member of a North American Indian people living "
      "on the California coast; \"missions gathered the Esselen\"\n"
      "00000210 18 n 01 North_American_Indian 0 000 | a member of one of the peoples of North America\n"
      "00000300 14 n 01 Tajik 0 001 @ 00000310 n 0000 | an ethnic group (mostly Moslem) living in Tajikistan; "
      "\"the Tajik live in Tajikistan\"\n"
      "00000310 14 n 01 ethnic_group 0 000 | people of the same race or nationality; \"the Tajik are Persian "
      "speakers\"\n"
      "00000320 18 n 01 Tajik 1 000 | a native or inhabitant of Tajikistan\n",
      "data.noun", 'n', dictionary.synsets));
  const std::vector<std::string> statements = module_statements(dictionary);
  EXPECT_THAT(statements, Contains("Esselen is a kind of Hokan."));
  EXPECT_THAT(statements, Contains("An Esselen is a kind of North American Indian."));
  EXPECT_THAT(statements, Contains("The Tajik is a kind of ethnic group."));  // the people as a group
}

// A name's use right after another capitalised word belongs to a longer name ("the Army
// National Guard"), except a person's, whose first name stands there ("Sinclair Lewis").
TEST(NounArticles, UsesInsideLongerNamesAreNotTheNames) {
  Dictionary dictionary;
  ASSERT_TRUE(parse_data_file(
      "00000100 14 n 02 National_Guard 0 home_reserve 0 001 @ 00000110 n 0000 | United States military reserves "
      "recruited by the states; \"he served in the National Guard\"\n"
      "00000110 14 n 01 militia 0 000 | civilians trained as soldiers but not part of the regular army\n"
      "00000120 14 n 01 Army_National_Guard 0 000 | a reserve of the United States Army; \"the Army National "
      "Guard and the Air National Guard\"\n"
      "00000200 18 n 01 Lewis 0 001 @i 00000210 n 0000 | United States novelist; \"Main Street by Sinclair "
      "Lewis\"\n"
      "00000210 18 n 01 writer 0 000 | writes books or stories or articles; \"the Lewis and Clark Expedition "
      "had a writer\"\n",
      "data.noun", 'n', dictionary.synsets));
  const std::vector<std::string> statements = module_statements(dictionary);
  EXPECT_THAT(statements, Contains("The National Guard is a kind of militia."));
  EXPECT_THAT(statements, Contains("Lewis is an instance of a writer."));
}

// A word of a capitalised name of several words ("Costa Rica", "Blue Peter") is no use of the
// common noun it spells: "costa", used so a dozen times and never counted, is not stuff.
TEST(NounArticles, WordsOfNamesAreNoUsesOfTheirNouns) {
  std::string nouns =
      "00000100 08 n 01 costa 0 001 @ 00000110 n 0000 | a riblike part of a plant or animal\n"
      "00000110 08 n 01 structure 0 000 | a particular complex anatomical part of a living thing\n";
  for (int i = 0; i < 12; ++i) {
    nouns += "000002" + std::to_string(10 + i) +
             " 15 n 01 town 0 000 | a town in Costa Rica; \"west of Costa Rica\"\n";
  }
  const std::vector<std::string> statements = statements_of(nouns);
  EXPECT_THAT(statements, Contains("A costa is a kind of structure."));
}

// A noun of several words that the glosses count as a whole is counted, whatever its head
// and its definition ("the lines of force") make of it.
TEST(NounArticles, NounsOfSeveralWordsCountedAsAWholeAreCounted) {
  Dictionary dictionary;
  ASSERT_TRUE(parse_data_file(
      "00000100 19 n 02 magnetic_field 0 magnetic_flux 0 001 @ 00000110 n 0000 | the lines of force surrounding "
      "a permanent magnet or a moving charged particle\n"
      "00000110 19 n 01 field 0 000 | the space around a radiating body within which its electromagnetic "
      "oscillations can exert force on another similar body\n"
      "00000120 19 n 01 magnetic_induction 0 000 | the force exerted by a magnetic field; \"the charge moving "
      "in a magnetic field\"\n",
      "data.noun", 'n', dictionary.synsets));
  ASSERT_TRUE(parse_index_file("line n 1 0 1 0 00000300\n", "index.noun", 'n', dictionary.index));
  const std::vector<std::string> statements = module_statements(dictionary);
  EXPECT_THAT(statements, Contains("A magnetic field is a kind of field."));
}

// A noun the glosses never use reads as the nouns of its lexicographer file that they do use,
// where those are clearly mass nouns: the acts below are used bare ("charged with treason"),
// the artifacts counted ("bought one anvil"). Not a noun defined counted ("a military action"),
// nor one of several words whose head the glosses count ("a reflex").
TEST(NounArticles, UnusedNounsReadAsTheUsedNounsOfTheirFile) {
  std::string nouns =
      "00000100 04 n 01 bhakti 0 001 @ 00000110 n 0000 | loving devotion to a deity leading to salvation\n"
      "00000110 04 n 01 devotion 0 000 | religious zeal; \"lived in devotion\"\n"
      "00000200 04 n 01 sortie 0 001 @ 00000210 n 0000 | a military action in which besieged troops burst "
      "forth\n"
      "00000210 04 n 01 military_action 0 000 | a military engagement\n"
      "00000300 04 n 01 plantar_reflex 0 001 @ 00000310 n 0000 | flexion of the toes when the sole of the foot "
      "is stroked\n"
      "00000310 04 n 01 reflex 0 000 | an automatic reaction to a stimulus; \"a reflex of the knee\"\n"
      "00000400 06 n 01 gimbal 0 001 @ 00000410 n 0000 | appliance that allows an object to remain horizontal\n"
      "00000410 06 n 01 appliance 0 000 | durable goods for home or office use\n";
  std::uint32_t offset = 1000;
  for (const char* act :
       {"aviation",  "banking", "bribery", "burglary",  "carpentry", "commerce", "cookery",   "dentistry",
        "espionage", "farming", "forestry", "gardening", "hunting",  "journalism", "larceny", "masonry",
        "mining",    "navigation", "nursing", "perjury", "piracy",   "plumbing", "robbery",   "sabotage",
        "sculpture", "smuggling", "surgery", "taxidermy", "treason", "welding"}) {
    nouns += "0000" + std::to_string(offset++) + " 04 n 01 " + act + " 0 000 | work of one kind; \"charged with " +
             act + "\"\n";
  }
  for (const char* artifact :
       {"anvil",  "barrel", "basket", "bench",  "bottle", "bucket", "cabinet", "candle", "chisel",  "compass",
        "cradle", "drum",   "easel",  "funnel", "hammer", "kettle", "ladder",  "lantern", "mallet", "needle",
        "oar",    "paddle", "pitcher", "plank", "rake",   "saddle", "shovel",  "spindle", "trowel", "wrench"}) {
    nouns += "0000" + std::to_string(offset++) + " 06 n 01 " + artifact + " 0 000 | tool of one kind; \"bought one " +
             artifact + "\"\n";
  }
  const std::vector<std::string> statements = statements_of(nouns);
  for (const char* statement : {
           "Bhakti is a kind of devotion.",
           "A sortie is a kind of military action.",
           "A plantar reflex is a kind of reflex.",
           "A gimbal is a kind of appliance.",
       }) {
    EXPECT_THAT(statements, Contains(statement));
  }
}

// A noun the glosses never use reads as the other kinds of its broader term that they use, where
// those are clearly mass nouns: fabrics are used bare ("made of silk"), so georgette is stuff,
// and so is Viyella, a trade name defined as "a fabric";
// appliances are counted ("bought a toaster"), so a gimbal is counted, as is a kind whose kin
// are too few to tell or are names ("of genus Sedum").
TEST(NounArticles, UnusedNounsReadAsTheirUsedKin) {
  const std::vector<std::string> statements = statements_of(
      "00000100 06 n 01 fabric 0 000 | artifact made by weaving or felting or knitting or crocheting natural or "
      "synthetic fibers\n"
      "00000110 06 n 01 silk 0 001 @ 00000100 n 0000 | a fabric made from the fine threads produced by certain "
      "insect larvae; \"a scarf made of silk\"\n"
      "00000120 06 n 01 linen 0 001 @ 00000100 n 0000 | a fabric woven with fibers from the flax plant; \"sheets "
      "of linen\"\n"
      "00000130 06 n 01 tweed 0 001 @ 00000100 n 0000 | thick woolen fabric used for clothing; \"a jacket of "
      "tweed\"\n"
      "00000140 06 n 01 georgette 0 001 @ 00000100 n 0000 | a thin silk dress material\n"
      "00000150 06 n 01 Viyella 0 001 @ 00000100 n 0000 | a fabric made from a twilled mixture of cotton and "
      "wool\n"
      "00000200 06 n 01 appliance 0 000 | durable goods for home or office use\n"
      "00000210 06 n 01 toaster 0 001 @ 00000200 n 0000 | a kitchen appliance; \"bought a toaster\"\n"
      "00000220 06 n 01 kettle 0 001 @ 00000200 n 0000 | a metal pot for boiling water; \"put on a kettle\"\n"
      "00000230 06 n 01 blender 0 001 @ 00000200 n 0000 | an electrically powered mixer; \"two blenders\"\n"
      "00000240 06 n 01 gimbal 0 001 @ 00000200 n 0000 | appliance that allows an object to remain horizontal\n"
      "00000300 06 n 01 drapery 0 000 | hangings of heavy fabric\n"
      "00000310 06 n 01 chintz 0 001 @ 00000300 n 0000 | a brightly printed cloth; \"curtains of chintz\"\n"
      "00000320 06 n 01 portiere 0 001 @ 00000300 n 0000 | a heavy curtain hung across a doorway\n"
      "00000400 20 n 01 dicot_genus 0 000 | genus of flowering plants having two cotyledons\n"
      "00000410 20 n 02 Sedum 0 genus_Sedum 0 001 @ 00000400 n 0000 | large genus of succulents; \"plants of "
      "genus Sedum\"\n"
      "00000420 20 n 02 Aster 0 genus_Aster 0 001 @ 00000400 n 0000 | large genus of perennials; \"plants of "
      "genus Aster\"\n"
      "00000430 20 n 02 Rosa 0 genus_Rosa 0 001 @ 00000400 n 0000 | large genus of shrubs; \"plants of genus "
      "Rosa\"\n"
      "00000440 20 n 01 dilleniid_dicot_genus 0 001 @ 00000400 n 0000 | genus of dicotyledonous plants\n");
  for (const char* statement : {
           "Georgette is a kind of fabric.",
           "Silk is a kind of fabric.",
           "Viyella is a kind of fabric.",  // a trade name for stuff, as its kin are
           "A gimbal is a kind of appliance.",
           "A portiere is a kind of drapery.",
           "A dilleniid dicot genus is a kind of dicot genus.",  // names used bare tell nothing
       }) {
    EXPECT_THAT(statements, Contains(statement));
  }
}

// Animals are counted, but for one the glosses use often, bare after a preposition and never
// count ("herds of cattle"); an adjective's uses ("royal blood") tell nothing of its noun.
TEST(NounArticles, AnimalsUsedOftenBareAndNeverCountedAreUncounted) {
  Dictionary dictionary;
  ASSERT_TRUE(parse_data_file(
      "00000100 05 n 01 bovine 0 000 | any of various members of the genus Bos\n"
      "00000110 05 n 02 cattle 0 cows 0 001 @ 00000100 n 0000 | domesticated bovine animals as a group regardless "
      "of sex or age; \"herds of cattle\"; \"cattle grazed\"; \"they bred cattle\"; \"fed the cattle\"; "
      "\"raising cattle\"; \"cattle ranch\"; \"milk from cattle\"; \"cattle feed\"; \"sold cattle\"; \"cattle "
      "thieves\"\n"
      "00000200 05 n 01 deer 0 000 | distinguished from bovines by having antlers\n"
      "00000210 05 n 01 royal 0 001 @ 00000200 n 0000 | stag with antlers of 12 or more branches; \"royal "
      "family\"; \"royal blood\"; \"royal palace\"; \"royal decree\"; \"royal guard\"; \"royal court\"; "
      "\"royal charter\"; \"royal navy\"; \"royal assent\"; \"cheered by royal and commoner alike\"\n",
      "data.noun", 'n', dictionary.synsets));
  ASSERT_TRUE(parse_index_file("royal a 1 0 1 0 00000300\n", "index.adj", 'a', dictionary.index));
  const std::vector<std::string> statements = module_statements(dictionary);
  EXPECT_THAT(statements, Contains("Cattle is a kind of bovine."));
  EXPECT_THAT(statements, Contains("A royal is a kind of deer."));
}

// A substance of several words that the glosses never use is stuff when they use its head bare
// ("a diet low in salt") as well as counted ("a salt of sodium", kinds of salt); not when they
// never use the head bare ("a group of atoms").
TEST(NounArticles, UnusedSubstancesWhoseHeadIsAlsoStuffAreStuff) {
  Dictionary dictionary;
  ASSERT_TRUE(parse_data_file(
      "00000100 27 n 01 salt 0 000 | a compound formed by replacing hydrogen in an acid by a metal; \"a salt of "
      "sodium\"; \"salts of the sea\"; \"one salt\"; \"a diet low in salt\"\n"
      "00000110 27 n 02 Glauber's_salt 0 sal_mirabilis 0 001 @ 00000100 n 0000 | (Na2SO4.10H2O) a colorless salt "
      "used as a cathartic\n"
      "00000200 27 n 01 group 0 000 | a set of atoms; \"a group of atoms\"; \"groups\"; \"one group\"\n"
      "00000210 27 n 01 hydrazo_group 0 001 @ 00000200 n 0000 | the bivalent group -HNNH-\n"
      // Named by two substances, it is counted by its own uses, not its head's.
      "00000300 27 n 01 sulfide 0 000 | a compound of sulfur; \"a sulfide of iron\"; \"sulfides\"; \"one "
      "sulfide\"\n"
      "00000310 27 n 01 hydrogen_sulfide 0 001 @ 00000300 n 0000 | a sulfide that smells of rotten eggs\n"
      "00000320 27 n 01 hydrogen 0 000 | a gaseous element\n",
      "data.noun", 'n', dictionary.synsets));
  ASSERT_TRUE(parse_index_file("group n 1 0 1 0 00000200\nhydrogen n 1 0 1 0 00000320\n"
                               "salt n 1 0 1 0 00000100\nsulfide n 1 0 1 0 00000300\n",
                               "index.noun", 'n', dictionary.index));
  const std::vector<std::string> statements = module_statements(dictionary);
  EXPECT_THAT(statements, Contains("Glauber's salt is a kind of salt."));
  EXPECT_THAT(statements, Contains("A hydrazo group is a kind of group."));
  EXPECT_THAT(statements, Contains("Hydrogen sulfide is a kind of sulfide."));
}

// So is a stretch of time: "arrived in time" beside "a time of crisis"; "X of Y" is not read by
// its last word ("fell from grace").
TEST(NounArticles, UnusedTimesWhoseHeadIsAlsoUsedBareAreUncounted) {
  const std::vector<std::string> statements = statements_of(
      "00000100 28 n 01 time 0 000 | an instance or single occasion for some event; \"he called four times\"; "
      "\"a time of crisis\"; \"arrived in time\"; \"healed with time\"\n"
      "00000110 28 n 01 breakfast_time 0 001 @ 00000100 n 0000 | the morning meal's hour\n"
      "00000200 28 n 01 year 0 000 | the period of time that it takes for a planet to make a revolution; \"a "
      "year of plenty\"; \"two years\"\n"
      "00000210 28 n 01 year_of_grace 0 001 @ 00000200 n 0000 | a year of the Christian era\n"
      "00000300 07 n 01 grace 0 000 | elegance and beauty of movement; \"fell from grace\"; \"moved with "
      "grace\"\n");
  EXPECT_THAT(statements, Contains("Breakfast time is a kind of time."));
  EXPECT_THAT(statements, Contains("A year of grace is a kind of year."));
}

// A noun of several words its uses never count reads as its broader term where that term's word
// ends it and the term's definition does not count it ("the branch of mathematics"): not a kind of
// a counted term ("a beer can"), nor "X of Y", whose head is X ("a line of thought").
TEST(NounArticles, NounsEndingInTheirUncountedBroaderTermAreUncounted) {
  const std::vector<std::string> statements = statements_of(
      "00000100 09 n 02 calculus 0 infinitesimal_calculus 0 001 ~ 00000110 n 0000 | the branch of mathematics "
      "that is concerned with limits\n"
      "00000110 09 n 01 differential_calculus 0 001 @ 00000100 n 0000 | the part of calculus that deals with the "
      "variation of a function\n"
      "00000200 06 n 02 can 0 tin_can 0 001 ~ 00000210 n 0000 | airtight sealed metal container for food or "
      "drink\n"
      "00000210 06 n 01 beer_can 0 001 @ 00000200 n 0000 | a can that holds beer\n"
      "00000300 09 n 02 thinking 0 thought 0 001 ~ 00000310 n 0000 | the process of using your mind\n"
      "00000310 09 n 01 line_of_thought 0 001 @ 00000300 n 0000 | a particular way of thinking\n");
  EXPECT_THAT(statements, ::testing::IsSupersetOf({"Differential calculus is a kind of calculus.",
                                                   "A beer can is a kind of can.",
                                                   "A line of thought is a kind of thinking."}));
}

// "X of Y" is counted as its head X is, not as Y: "a cut of pork" though "pork" is stuff, "a
// margin of safety" though "safety" is never counted.
TEST(NounArticles, XOfYIsCountedAsItsHead) {
  const std::vector<std::string> statements = statements_of(
      "07575510 13 n 01 cut 0 001 ~ 07667151 n 0000 | a piece of meat that has been cut from an animal carcass; "
      "\"a cut of beef\"; \"two cuts\"\n"
      "07667151 13 n 01 cut_of_pork 0 001 @ 07575510 n 0000 | cut of meat from a hog or pig\n"
      "07668702 13 n 01 pork 0 000 | meat of swine (pigs or hogs); \"roast pork\"; \"fried pork\"; \"salt "
      "pork\"; \"lean pork\"; \"cured pork\"; \"pork with beans\"; \"pork and beef\"; \"minced pork\"; "
      "\"pork fat\"; \"cold pork\"\n"
      "13907415 07 n 01 margin 0 001 ~ 13907847 n 0000 | an amount beyond the minimum necessary; \"a margin of "
      "error\"; \"two margins\"\n"
      "13907847 07 n 01 margin_of_safety 0 001 @ 13907415 n 0000 | a margin allowed for error\n"
      "14580897 26 n 01 safety 0 000 | the state of being certain that adverse effects will not be caused; "
      "\"for safety\"; \"in safety\"; \"safety first\"; \"road safety\"; \"public safety\"; \"safety "
      "belt\"; \"fire safety\"; \"food safety\"; \"safety glass\"; \"safety net\"\n");
  EXPECT_THAT(statements, ::testing::IsSupersetOf({"A cut of pork is a kind of cut.",
                                                   "A margin of safety is a kind of margin."}));
}

// A definition whose first clause ends naming things "collectively" names stuff, and so do the
// kinds ending in its word; not where "collectively" goes on ("petals ... that collectively form").
TEST(NounArticles, ThingsTakenCollectivelyAreUncounted) {
  const std::vector<std::string> statements = statements_of(
      "00000100 06 n 02 weaponry 0 arms 0 001 ~ 00000110 n 0000 | weapons considered collectively\n"
      "00000110 06 n 01 naval_weaponry 0 001 @ 00000100 n 0000 | weaponry for warships\n"
      "00000200 06 n 01 crockery 0 001 @ 00000210 n 0000 | tableware (eating and serving dishes) collectively\n"
      "00000210 06 n 01 tableware 0 000 | articles for use at the table\n"
      "00000300 20 n 01 corolla 0 001 @ 00000310 n 0000 | (botany) the whorl of petals of a flower that "
      "collectively form an inner floral envelope\n"
      "00000310 20 n 01 coil 0 000 | a structure consisting of something wound in a continuous series of loops\n");
  EXPECT_THAT(statements, ::testing::IsSupersetOf({"A kind of weaponry is naval weaponry.",
                                                   "Naval weaponry is a kind of weaponry.",
                                                   "Crockery is a kind of tableware.",
                                                   "A corolla is a kind of coil."}));
}

// A capitalised word for a kind of counted thing, defined as one, is a trade name counted as its
// kind is; one for a kind of stuff stays bare, and so does a name of its own.
TEST(NounArticles, TradeNamesOfCountedThingsAreCounted) {
  const std::vector<std::string> statements = statements_of(
      "00000100 06 n 01 shoe 0 001 ~ 00000110 n 0000 | footwear shaped to fit the foot\n"
      "00000110 06 n 01 Loafer 0 001 @ 00000100 n 0000 | a low leather step-in shoe\n"
      "00000200 06 n 01 polyester 0 001 ~ 00000210 n 0000 | any of a large class of synthetic fabrics\n"
      "00000210 06 n 02 Dacron 0 Terylene 0 001 @ 00000200 n 0000 | a kind of polyester fabric\n"
      "00000220 06 n 01 shirt 0 000 | a garment made of polyester\n"
      "00000300 06 n 01 hotel 0 001 ~i 00000310 n 0000 | a building where travelers can pay for lodging\n"
      "00000310 06 n 01 Savoy 0 001 @i 00000300 n 0000 | a hotel in London\n");
  EXPECT_THAT(statements, ::testing::IsSupersetOf({"A Loafer is a kind of shoe.",
                                                   "Dacron is a kind of polyester.",
                                                   "Savoy is an instance of a hotel."}));
}

// Counted uses end the noun phrase: "a cold", "a clove of", never "a blood vessel"; plurals,
// the irregular ones among them, count too.
TEST(NounArticles, UsesCountOnlyWhereTheNounPhraseEnds) {
  Dictionary dictionary;
  ASSERT_TRUE(parse_data_file("00000100 08 n 01 blood 0 000 | a blood vessel; \"blood of my blood\"\n"
                              "00000200 08 n 01 vessel 0 000 | \"a vessel of the body\"\n"
                              "00000300 05 n 01 mouse 0 000 | \"mice and a mouse\"; \"two mouses\"\n",
                              "data.noun", 'n', dictionary.synsets));
  ASSERT_TRUE(parse_index_file("blood n 1 0 1 0 00000100\nvessel n 1 0 1 0 00000200\nmouse n 1 0 1 0 00000300\n",
                               "index.noun", 'n', dictionary.index));
  ASSERT_TRUE(parse_exception_file("mice mouse\n", "noun.exc", 'n', dictionary.exceptions));
  const WordUses uses(dictionary);
  EXPECT_EQ(uses.of("blood").all, 3u);
  EXPECT_EQ(uses.of("blood").counted, 0u);
  EXPECT_EQ(uses.of("vessel").counted, 1u);
  EXPECT_EQ(uses.of("mouse").counted, 3u);  // "a mouse", "mice", "mouses"
  EXPECT_EQ(uses.of("field mouse").counted, 3u);
  EXPECT_EQ(regular_plural("berry"), "berries");
  EXPECT_EQ(regular_plural("day"), "days");
  EXPECT_EQ(regular_plural("box"), "boxes");
}

// A capitalised person defined as "one of the 7 Pleiades" is one named member of a numbered
// group, not a kind of person as "a Mohawk" is; the group, defined by its number, takes "the".
// So is one defined by kin or as a personification, but not one defined as one of a kind.
TEST(NounArticles, PersonsDefinedAsOneAreNamed) {
  Dictionary dictionary;
  ASSERT_TRUE(parse_data_file(
      "00000100 18 n 01 nymph 0 000 | a minor goddess\n"
      "00000110 18 n 01 Pleiades 0 002 @ 00000100 n 0000 %m 00000120 n 0000 | (Greek mythology) 7 daughters of Atlas\n"
      "00000120 18 n 01 Sterope 0 002 @ 00000100 n 0000 #m 00000110 n 0000 | (Greek mythology) one of the 7 "
      "Pleiades\n"
      "00000130 18 n 01 Oread 0 001 @ 00000100 n 0000 | (Greek mythology) one of the mountain nymphs\n"
      "00000140 18 n 01 Pontus 0 001 @ 00000100 n 0000 | (Greek mythology) personification of the sea; father "
      "of Nereus\n"
      "00000150 18 n 01 Naiad 0 001 @ 00000100 n 0000 | a nymph of springs; daughter of a river god\n",
      "data.noun", 'n', dictionary.synsets));
  const std::vector<std::string> statements = module_statements(dictionary);
  for (const char* statement : {"Sterope is a member of the Pleiades.", "Sterope is a kind of nymph.",
                                "An Oread is a kind of nymph.", "Pontus is a kind of nymph.",
                                "A Naiad is a kind of nymph."}) {
    EXPECT_THAT(statements, Contains(statement));
  }
}

// A layer of the one earth, defined as such, takes "the", and so does one defined as a part of
// such a layer; a name of several words so defined names what the earth has many of.
TEST(NounArticles, LayersOfTheEarthTakeThe) {
  Dictionary dictionary;
  ASSERT_TRUE(parse_data_file(
      "00000100 17 n 01 layer 0 000 | a single thickness of something\n"
      "00000110 17 n 01 crust 0 003 @ 00000100 n 0000 #p 00000120 n 0000 %p 00000150 n 0000 | the outer layer of "
      "the Earth\n"
      "00000120 17 n 01 lithosphere 0 002 @ 00000100 n 0000 %p 00000110 n 0000 | the solid part of the earth\n"
      "00000150 17 n 01 asthenosphere 0 002 @ 00000100 n 0000 #p 00000110 n 0000 | the lower layer of the crust\n"
      "00000130 17 n 01 body_of_water 0 001 @ 00000140 n 0000 | the part of the earth's surface covered with "
      "water\n"
      "00000140 17 n 01 thing 0 000 | a separate and self-contained entity\n",
      "data.noun", 'n', dictionary.synsets));
  const std::vector<std::string> statements = module_statements(dictionary);
  for (const char* statement : {"The crust is part of the lithosphere.", "The asthenosphere is part of the crust.",
                                "A body of water is a kind of thing."}) {
    EXPECT_THAT(statements, Contains(statement));
  }
}

// A name "X of Y" of a class whose names are of one word and bare ("Agincourt", a battle) still
// names the one X of Y: "the Battle of the Marne".
TEST(NounArticles, NamesOfOneXOfYOutweighTheirClass) {
  Dictionary dictionary;
  ASSERT_TRUE(parse_data_file(
      "00000100 04 n 01 battle 0 004 ~i 00000110 n 0000 ~i 00000120 n 0000 ~i 00000130 n 0000 ~i 00000140 n 0000 | "
      "a hostile meeting; \"won at Agincourt\"; \"lost at Crecy\"; \"fought at Bannockburn\"\n"
      "00000110 04 n 01 Agincourt 0 001 @i 00000100 n 0000 | a battle of 1415\n"
      "00000120 04 n 01 Crecy 0 001 @i 00000100 n 0000 | a battle of 1346\n"
      "00000130 04 n 01 Bannockburn 0 001 @i 00000100 n 0000 | a battle of 1314\n"
      "00000140 04 n 01 Battle_of_the_Marne 0 001 @i 00000100 n 0000 | a battle of 1914\n",
      "data.noun", 'n', dictionary.synsets));
  ASSERT_TRUE(parse_index_file("battle n 1 0 1 0 00000100\n", "index.noun", 'n', dictionary.index));
  const std::vector<std::string> statements = module_statements(dictionary);
  for (const char* statement : {"The Battle of the Marne is an instance of a battle.", "Crecy is an instance of a battle."}) {
    EXPECT_THAT(statements, Contains(statement));
  }
}

// A group named by one plural of a noun takes "the", though defined as one of its kind, and a
// plural verb.
TEST(NounArticles, GroupsNamedByAPluralTakeThe) {
  Dictionary dictionary;
  ASSERT_TRUE(parse_data_file(
      "00000100 14 n 01 sect 0 000 | a subdivision of a larger religious group\n"
      "00000110 14 n 01 Shakers 0 002 @ 00000100 n 0000 %m 00000120 n 0000 | a Christian sect in the United States\n"
      "00000120 18 n 01 Shaker 0 001 #m 00000110 n 0000 | a member of the Shakers sect\n"
      "00000130 06 n 01 shaker 0 000 | a container for sprinkling\n",
      "data.noun", 'n', dictionary.synsets));
  ASSERT_TRUE(parse_index_file("sect n 1 0 1 0 00000100\nshaker n 2 0 2 0 00000120 00000130\n"
                               "shakers n 1 0 1 0 00000110\n",
                               "index.noun", 'n', dictionary.index));
  const std::vector<std::string> statements = module_statements(dictionary);
  EXPECT_THAT(statements, Contains("The Shakers are a kind of sect."));
}

// A group named by capitalised words ending in a common noun, told by no use, is the one so named
// ("the Air Combat Command"); not two names joined ("Laurel and Hardy") nor one ending in a name.
TEST(NounArticles, GroupsNamedByWordsEndingInACommonNounTakeThe) {
  Dictionary dictionary;
  ASSERT_TRUE(parse_data_file(
      "08209687 14 n 01 command 0 002 ~ 08210042 n 0000 ~ 08210411 n 0000 | a military unit or region under "
      "the control of a single officer\n"
      "08210042 14 n 01 Air_Combat_Command 0 001 @ 08209687 n 0000 | a command of the United States Air Force "
      "responsible for fighter and bomber aircraft\n"
      "08210411 14 n 01 Laurel_and_Hardy 0 001 @ 08209687 n 0000 | a pair of comedians who made films together\n"
      "11125000 18 n 01 Hardy 0 000 | English novelist and poet\n",
      "data.noun", 'n', dictionary.synsets));
  ASSERT_TRUE(parse_index_file("command n 1 0 1 0 08209687\nhardy n 1 0 1 0 11125000\n", "index.noun", 'n',
                               dictionary.index));
  const std::vector<std::string> statements = module_statements(dictionary);
  EXPECT_THAT(statements, ::testing::IsSupersetOf({"The Air Combat Command is a kind of command.",
                                                   "Laurel and Hardy is a kind of command."}));
}

// A name its sense lists with its article too ("Alps", "the Alps"; "Gambia", "The Gambia") takes
// "the": that "the" is no rank, as "family" is before "Diomedeidae".
TEST(NounArticles, NamesListedWithTheirArticleTakeIt) {
  const std::vector<std::string> statements = statements_of(
      "00000100 17 n 01 range 0 002 ~i 00000110 n 0000 ~i 00000120 n 0000 | a series of hills or mountains\n"
      "00000110 17 n 02 Alps 0 the_Alps 0 001 @i 00000100 n 0000 | a large mountain system in Europe\n"
      "00000120 15 n 02 Gambia 0 The_Gambia 0 001 @i 00000100 n 0000 | a republic in western Africa\n");
  EXPECT_THAT(statements, ::testing::IsSupersetOf({"An instance of a range is the Alps.",
                                                   "An instance of a range is the Gambia."}));
}

// A noun of several words used too little to tell reads as its kin of several words do, where
// two in three of those that tell take "the": "the eastern hemisphere" as "the western
// hemisphere" and "the northern hemisphere".
TEST(NounArticles, NounsOfSeveralWordsUsedLittleReadAsTheirKin) {
  Dictionary dictionary;
  ASSERT_TRUE(parse_data_file(
      "00000100 15 n 01 hemisphere 0 003 ~ 00000110 n 0000 ~ 00000120 n 0000 ~i 00000130 n 0000 | half of the "
      "terrestrial globe\n"
      "00000110 15 n 01 eastern_hemisphere 0 002 @ 00000100 n 0000 %p 00000140 n 0000 | the hemisphere that "
      "includes Africa; \"maps of the eastern hemisphere\"\n"
      "00000120 15 n 01 western_hemisphere 0 001 @ 00000100 n 0000 | the hemisphere that includes America; \"in "
      "the western hemisphere\"; \"across the western hemisphere\"\n"
      "00000130 15 n 01 northern_hemisphere 0 001 @i 00000100 n 0000 | the hemisphere to the north; \"in the "
      "northern hemisphere\"; \"the northern hemisphere\"\n"
      "00000140 15 n 01 Africa 0 001 #p 00000110 n 0000 | a continent\n",
      "data.noun", 'n', dictionary.synsets));
  const std::vector<std::string> statements = module_statements(dictionary);
  EXPECT_THAT(statements, Contains("Africa is part of the eastern hemisphere."));
}

// A theory or law of several words defined as the one it is takes "the"; one defined otherwise
// does not.
TEST(NounArticles, StatedTheoriesTakeThe) {
  Dictionary dictionary;
  ASSERT_TRUE(parse_data_file(
      "00000100 09 n 01 scientific_theory 0 000 | a theory that explains scientific observations\n"
      "00000110 09 n 01 wave_theory 0 001 @ 00000100 n 0000 | (physics) the theory that light is transmitted as "
      "waves\n"
      "00000120 09 n 01 law_of_gravitation 0 001 @ 00000100 n 0000 | the law that every mass attracts every "
      "other mass\n"
      "00000130 09 n 01 field_theory 0 001 @ 00000100 n 0000 | a theory of fields; \"a field theory\"\n",
      "data.noun", 'n', dictionary.synsets));
  const std::vector<std::string> statements = module_statements(dictionary);
  for (const char* statement : {"The wave theory is a kind of scientific theory.",
                                "The law of gravitation is a kind of scientific theory.",
                                "A field theory is a kind of scientific theory."}) {
    EXPECT_THAT(statements, Contains(statement));
  }
}

// A rate named by a plural is one measure: no article, and a singular verb.
TEST(NounArticles, RatesNamedByAPluralAreOneMeasure) {
  const std::vector<std::string> statements = statements_of(
      "00000100 23 n 01 mile 0 000 | a unit of length equal to 1760 yards; \"a mile\"; \"two miles\"\n"
      "00000200 28 n 01 rate 0 001 ~ 00000210 n 0000 | amount of a thing considered in relation to time; \"a "
      "rate of 60 miles an hour\"\n"
      "00000210 28 n 02 miles_per_hour 1 mph 1 001 @ 00000200 n 0000 | the ratio of the distance traveled (in "
      "miles) to the time spent traveling (in hours)\n");
  EXPECT_THAT(statements, ::testing::IsSupersetOf(
                              {"Miles per hour is a kind of rate.", "A kind of rate is miles per hour."}));
}

// A share named by its number of parts is a number, and takes no article; a person of a number
// of feet is counted.
TEST(NounArticles, SharesNamedByANumberTakeNoArticle) {
  const std::vector<std::string> statements = statements_of(
      "00000100 23 n 01 common_fraction 0 002 ~ 00000110 n 0000 ~ 00000120 n 0000 | the quotient of two "
      "integers; \"a common fraction\"\n"
      "00000110 23 n 02 one-fifth 0 fifth 0 001 @ 00000100 n 0000 | one part in five equal parts\n"
      "00000120 23 n 01 two-thirds 0 001 @ 00000100 n 0000 | two of three equal parts of a divisible whole\n"
      "00000200 18 n 01 person 0 001 ~ 00000210 n 0000 | a human being; \"a person\"\n"
      "00000210 18 n 01 six-footer 0 001 @ 00000200 n 0000 | a person who is at least six feet tall\n");
  EXPECT_THAT(statements, ::testing::IsSupersetOf({"One-fifth is a kind of common fraction.",
                                                   "A kind of common fraction is two-thirds.",
                                                   "A six-footer is a kind of person."}));
}

// A word the glosses use only after "the" takes it on a few uses ("the ionosphere"), but not a
// part of the body, of which they speak of the one at hand ("the scapula" of a skeleton).
TEST(NounArticles, AFewUsesAllAfterTheTell) {
  std::string nouns =
      "00000100 15 n 01 region 0 001 ~ 00000110 n 0000 | a large indefinite location; \"a region\"\n"
      "00000110 15 n 01 ionosphere 0 001 @ 00000100 n 0000 | the outer region of the atmosphere; contains "
      "free electrons\n"
      "00000200 08 n 01 bone 0 001 ~ 00000210 n 0000 | rigid connective tissue; \"a bone\"\n"
      "00000210 08 n 01 scapula 0 001 @ 00000200 n 0000 | either of two flat triangular bones\n";
  for (int i = 0; i < 3; ++i) {
    nouns += "000003" + std::to_string(10 + i) + " 15 n 01 layer 0 000 | a layer of the ionosphere\n";
    nouns += "000004" + std::to_string(10 + i) + " 08 n 01 fossa 0 000 | a hollow of the scapula\n";
  }
  const std::vector<std::string> statements = statements_of(nouns);
  EXPECT_THAT(statements, Contains("The ionosphere is a kind of region."));
  for (const std::string& statement : statements) EXPECT_FALSE(statement.starts_with("The scapula")) << statement;
}

}  // namespace
}  // namespace tolvaran::wordnet

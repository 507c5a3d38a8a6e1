#include <cstdint>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/tools/wordnet/module_statements.h"
#include "tools/wordnet/wordnet_module.h"

namespace tolvaran::wordnet {
namespace {

using ::testing::Contains;

// The dictionary's nouns of the body, half of those the glosses tell of used bare ("rich in
// plasma"), half counted ("one kidney"): a body noun that tells nothing of itself may be either.
std::string split_body_file() {
  std::string nouns;
  std::uint32_t offset = 1000;
  for (const char* stuff : {"plasma", "lymph", "mucus", "sweat", "saliva", "semen", "pus", "urine", "marrow",
                            "cartilage", "phlegm", "sebum", "serum", "dentine", "enamel"}) {
    nouns += "0000" + std::to_string(offset++) + " 08 n 01 " + stuff + " 0 000 | matter of the body; \"rich in " +
             stuff + "\"\n";
  }
  for (const char* organ : {"kidney", "liver", "lung", "elbow", "knee", "ankle", "wrist", "thumb", "finger", "toe",
                            "knuckle", "eyelid", "nostril", "tonsil", "spleen"}) {
    nouns += "0000" + std::to_string(offset++) + " 08 n 01 " + organ + " 0 000 | part of the body; \"one " + organ +
             "\"\n";
  }
  return nouns;
}

// The dictionary's acts, all of those the glosses tell of used bare ("charged with treason").
std::string mass_act_file() {
  std::string nouns;
  std::uint32_t offset = 3000;
  for (const char* act : {"aviation", "banking",  "bribery",   "burglary", "carpentry", "commerce",
                          "cookery",  "dentistry", "espionage", "farming", "forestry",  "gardening",
                          "hunting",  "journalism", "larceny",  "masonry", "mining",    "navigation",
                          "nursing",  "perjury",   "piracy",    "plumbing", "robbery",  "sabotage",
                          "sculpture", "smuggling", "surgery",  "taxidermy", "treason", "welding"}) {
    nouns += "0000" + std::to_string(offset++) + " 04 n 01 " + act + " 0 000 | work of one kind; \"charged with " +
             act + "\"\n";
  }
  return nouns;
}

// The dictionary's artifacts, all of those the glosses tell of counted ("one anvil").
std::string counted_artifact_file() {
  std::string nouns;
  std::uint32_t offset = 5000;
  for (const char* thing : {"anvil",  "basket", "bench",  "bottle", "bucket", "candle", "chisel", "comb",
                            "cradle", "drum",   "easel",  "fiddle", "funnel", "hammer", "kettle", "ladder",
                            "lantern", "mallet", "needle", "paddle", "pillow", "rake",   "saddle", "shovel",
                            "spoon",  "stool",  "trowel", "trumpet", "wagon",  "whistle"}) {
    nouns += "0000" + std::to_string(offset++) + " 06 n 01 " + thing + " 0 000 | thing made by hand; \"one " + thing +
             "\"\n";
  }
  return nouns;
}

// The dictionary's states, half of those the glosses tell of used bare ("suffering from asthma"),
// half counted ("one fever").
std::string split_state_file() {
  std::string nouns;
  std::uint32_t offset = 7000;
  for (const char* bare : {"anemia", "asthma", "diabetes", "malaria", "gout", "leprosy", "rabies", "scurvy",
                           "tetanus", "typhus", "cholera", "dysentery", "jaundice", "rickets", "smallpox"}) {
    nouns += "0000" + std::to_string(offset++) + " 26 n 01 " + bare + " 0 000 | a state of illness; \"suffering from " +
             bare + "\"\n";
  }
  for (const char* counted : {"fever", "rash", "cold", "cough", "wound", "blister", "bruise", "cramp", "sprain",
                              "fracture", "ulcer", "tumor", "cyst", "abscess", "boil"}) {
    nouns += "0000" + std::to_string(offset++) + " 26 n 01 " + counted + " 0 000 | a state of illness; \"one " +
             counted + "\"\n";
  }
  return nouns;
}

// A noun the glosses never use, whose definition does not count it and whose file is split, is
// named as a word where the statement's form allows ("lifeblood"); a definition that counts it
// ("an ossicle") or a head the glosses count ("a gluteal vein", as "veins") still tells. The
// entity name of a sense told apart from another of its word is no word to name. A few uses of a
// word whose first sense is another are that sense's ("the shank of the chisel"): they tell
// nothing of the shank of the leg.
TEST(NamedNouns, NounsNothingTellsOfAreNamedAsWords) {
  Dictionary dictionary;
  ASSERT_TRUE(parse_data_file(
      split_body_file() +
          "00000100 08 n 01 blood 0 002 ~ 00000110 n 0000 %p 00000140 n 0000 | fluid pumped by the heart; \"rich "
          "in blood\"; \"loss of blood\"\n"
          "00000110 08 n 01 lifeblood 0 002 @ 00000100 n 0000 %p 00000140 n 0000 | the blood considered as the "
          "seat of vitality\n"
          "00000120 08 n 01 bone 0 000 | rigid connective tissue of the skeleton\n"
          "00000130 08 n 01 ossicle 0 001 @ 00000120 n 0000 | a small bone of the middle ear\n"
          "00000140 08 n 01 haemal_factor 0 001 #p 00000100 n 0000 | substance held in circulation\n"
          "00000145 08 n 01 corpuscle 0 001 #p 00000110 n 0000 | a cell of the blood; \"a corpuscle\"\n"
          "00000150 08 n 01 vein 0 000 | a vessel carrying blood to the heart; \"veins and arteries\"; \"two "
          "veins\"\n"
          "00000160 08 n 01 gluteal_vein 0 001 @ 00000150 n 0000 | drains the buttocks\n"
          "00000170 08 n 01 cell 0 000 | the basic unit of living matter\n"
          "00000180 08 n 01 cell 0 001 @ 00000170 n 0000 | tissue grown in culture\n"
          "00000200 06 n 01 shaft 0 000 | a long rod or pole\n"
          "00000210 06 n 01 shank 0 001 @ 00000200 n 0000 | the part of a tool between the head and the handle; "
          "\"the shank of the chisel\"\n"
          "00000220 08 n 01 body_part 0 000 | any part of an organism\n"
          "00000230 08 n 01 shank 0 001 @ 00000220 n 0000 | the part of the leg between the knee and the ankle\n",
      "data.noun", 'n', dictionary.synsets));
  ASSERT_TRUE(parse_index_file("shank n 2 0 2 0 00000210 00000230\n", "index.noun", 'n', dictionary.index));
  const std::vector<std::string> statements = module_statements(dictionary);
  for (const char* statement : {
           "The term \"lifeblood\" names a kind of blood.",
           "A kind of blood is called \"lifeblood\".",
           "Blood has a part called \"haemal factor\".",
           "The term \"lifeblood\" names something that has a haemal factor as a part.",
           "The term \"haemal factor\" names a part of blood.",
           "A corpuscle is part of what is called \"lifeblood\".",
           "An ossicle is a kind of bone.",
           "A gluteal vein is a kind of vein.",
           "A shank is a kind of shaft.",
           "The term \"shank\" names a kind of body part.",
       }) {
    EXPECT_THAT(statements, Contains(statement));
  }
  for (const std::string& statement : statements) EXPECT_EQ(statement.find("\"cell ("), std::string::npos);
}

// Uses that neither count a noun nor use it bare ("the synovia of the joint") tell nothing of it:
// it reads as its kin where they tell ("madras", a fabric as "silk" and "linen" are) and is
// named otherwise, in a split file and in a file of mass nouns alike ("stealth" of noun.act, a
// file that tells only of the nouns it never uses).
TEST(NamedNouns, NounsWhoseUsesShowNothingAreReadAsNeverUsed) {
  Dictionary dictionary;
  ASSERT_TRUE(parse_data_file(
      split_body_file() + mass_act_file() +
          "00000100 08 n 01 secretion 0 000 | a functionally specialized substance\n"
          "00000110 08 n 01 synovia 0 001 @ 00000100 n 0000 | clear viscous fluid secreted by synovial "
          "membranes\n"
          "00000120 08 n 01 joint 0 000 | the point of connection between two bones; \"the synovia of the "
          "joint\"\n"
          "00000200 06 n 01 fabric 0 000 | artifact made by weaving\n"
          "00000210 06 n 01 silk 0 001 @ 00000200 n 0000 | a fabric of silk threads; \"a scarf made of silk\"\n"
          "00000220 06 n 01 linen 0 001 @ 00000200 n 0000 | a fabric of flax; \"sheets of linen\"\n"
          "00000230 06 n 01 tweed 0 001 @ 00000200 n 0000 | thick woolen fabric; \"a jacket of tweed\"\n"
          "00000240 06 n 01 madras 0 001 @ 00000200 n 0000 | light cotton fabric; \"the madras of the "
          "shirt\"\n"
          "00000300 04 n 01 concealment 0 000 | the activity of keeping something secret\n"
          "00000310 04 n 01 stealth 0 001 @ 00000300 n 0000 | avoiding detection by moving carefully; \"the "
          "stealth of the cat\"\n",
      "data.noun", 'n', dictionary.synsets));
  const std::vector<std::string> statements = module_statements(dictionary);
  for (const char* statement : {
           "The term \"synovia\" names a kind of secretion.",
           "Madras is a kind of fabric.",
           "The term \"stealth\" names a kind of concealment.",
       }) {
    EXPECT_THAT(statements, Contains(statement));
  }
}

// A few uses of a word whose first sense is of another file are that sense's: "a court of law"
// counts the lawcourt and tells nothing of court the deference, which is named.
TEST(NamedNouns, UsesOfAFirstSenseOfAnotherFileTellNothingOfTheRest) {
  std::string nouns = mass_act_file() +
                      "00000100 06 n 01 court 0 001 @ 00000110 n 0000 | a room in which a lawcourt sits\n"
                      "00000110 06 n 01 room 0 000 | an area within a building\n"
                      "00000200 04 n 01 court 0 001 @ 00000210 n 0000 | respectful deference; \"paid court to "
                      "the emperor\"\n"
                      "00000210 04 n 01 deference 0 000 | courteous regard for people's feelings\n";
  for (int i = 0; i < 4; ++i) {
    nouns += "000003" + std::to_string(10 + i) + " 18 n 01 judge 0 000 | a public official; \"sat in a court\"\n";
  }
  const std::vector<std::string> statements = noun_statements(nouns, "court n 2 0 2 0 00000100 00000200\n");
  EXPECT_THAT(statements, Contains("A court is a kind of room."));
  EXPECT_THAT(statements, Contains("The term \"court\" names a kind of deference."));
}

// A definition that counts a noun tells only where the nouns so defined are clearly counted: of
// the acts below defined "a ...", half are used bare, so "a game in which a flat stone is
// bounced" tells nothing of ducks and drakes.
TEST(NamedNouns, DefinitionsThatCountTellOnlyInFilesOfCountedNouns) {
  std::string nouns =
      "00000100 04 n 01 game 0 001 ~ 00000110 n 0000 | an amusement or pastime\n"
      "00000110 04 n 01 ducks_and_drakes 0 001 @ 00000100 n 0000 | a game in which a flat stone is bounced "
      "along the surface of calm water\n";
  std::uint32_t offset = 4000;
  for (const char* sport : {"archery", "boxing", "cycling", "diving", "fencing", "golf", "hockey", "judo", "karate",
                            "polo", "rowing", "rugby", "sailing", "skiing", "tennis"}) {
    nouns += "0000" + std::to_string(offset++) + " 04 n 01 " + sport + " 0 000 | a sport of one kind; \"good at " +
             sport + "\"\n";
  }
  for (const char* deed : {"ambush", "arrest", "assault", "audit", "bargain", "blunder", "bribe", "dare", "feat",
                           "gamble", "hoax", "rescue", "ruse", "stunt", "truce"}) {
    nouns += "0000" + std::to_string(offset++) + " 04 n 01 " + deed + " 0 000 | a deed of one kind; \"one " + deed +
             "\"\n";
  }
  Dictionary dictionary;
  ASSERT_TRUE(parse_data_file(nouns, "data.noun", 'n', dictionary.synsets));
  const std::vector<std::string> statements = module_statements(dictionary);
  EXPECT_THAT(statements, Contains("The term \"ducks and drakes\" names a kind of game."));
  EXPECT_THAT(statements, Contains("A kind of game is called \"ducks and drakes\"."));
}

// "The act of ..." names one act as often as an activity: a kick the glosses count is counted,
// and a footstep they use only after "the" is named, though its file's nouns are mass nouns.
TEST(NamedNouns, DefinitionsOfTheActOfTellNothing) {
  Dictionary dictionary;
  ASSERT_TRUE(parse_data_file(
      mass_act_file() +
          "00000100 04 n 01 blow 0 000 | a powerful stroke\n"
          "00000110 04 n 01 kick 0 001 @ 00000100 n 0000 | the act of delivering a blow with the foot\n"
          "00000200 04 n 01 step 0 000 | any maneuver made as part of progress toward a goal\n"
          "00000210 04 n 01 footstep 0 001 @ 00000200 n 0000 | the act of taking a step in walking\n"
          "00000300 04 n 01 football 0 000 | a game played with a ball; \"he gave it one kick\"; \"the "
          "footstep of the giant\"\n",
      "data.noun", 'n', dictionary.synsets));
  const std::vector<std::string> statements = module_statements(dictionary);
  EXPECT_THAT(statements, Contains("A kick is a kind of blow."));
  EXPECT_THAT(statements, Contains("The term \"footstep\" names a kind of step."));
}

// A word the glosses use often and count often is counted in every sense that nothing else tells
// of, though its first sense is of another file: "a headache" the ache, whose first sense is the
// worry. So is a noun ending in a noun of several words that the glosses count: "a streptococcal
// sore throat" as "a sore throat", though "the throat" is seldom counted.
TEST(NamedNouns, WordsUsedOftenAreReadByAllTheirUses) {
  std::string nouns = split_body_file() +
                      "00000100 09 n 01 headache 0 001 @ 00000110 n 0000 | something that causes anxiety\n"
                      "00000110 09 n 01 worry 0 000 | something that causes anxiety\n"
                      "00000200 08 n 01 headache 0 001 @ 00000210 n 0000 | pain in the head\n"
                      "00000210 08 n 01 ache 0 000 | a dull persistent pain\n"
                      "00000220 08 n 01 sore_throat 0 001 @ 00000210 n 0000 | inflammation of the pharynx; "
                      "\"she had a sore throat\"\n"
                      "00000230 08 n 01 streptococcal_sore_throat 0 001 @ 00000220 n 0000 | infection of the "
                      "pharynx\n";
  for (int i = 0; i < 12; ++i) {
    nouns += "000003" + std::to_string(10 + i) + " 18 n 01 patient 0 000 | a sick person; \"has a headache\"\n";
    nouns += "000004" + std::to_string(10 + i) + " 06 n 01 gullet 0 000 | the passage down " +
             (i == 0 ? "a" : "the") + " throat\n";
  }
  const std::vector<std::string> statements = noun_statements(nouns, "headache n 2 0 2 0 00000100 00000200\n");
  for (const char* statement :
       {"A headache is a kind of ache.", "A streptococcal sore throat is a kind of sore throat."}) {
    EXPECT_THAT(statements, Contains(statement));
  }
}

// The glosses' uses of a word are its senses' together. Where they read a sense against its
// file's nouns and another sense is of a file that reads as they do, they may be that sense's:
// the copy made by rubbing, an artifact, is named though "by rubbing" is bare, as the act is;
// the group action is named though "a resistance" is counted, as the device is; so are pencil the
// graphite and bone the material, substances whose other senses are of files not of mass nouns.
// The senses whose files read as the uses do keep their articles.
TEST(NamedNouns, UsesThatMayBeAnotherSensesTellNothing) {
  std::string nouns = mass_act_file() + counted_artifact_file() +
                      "00000100 06 n 01 representation 0 000 | a creation that is a visual likeness\n"
                      "00000110 06 n 01 rubbing 0 001 @ 00000100 n 0000 | copy made by laying paper over a "
                      "relief and rubbing it with charcoal\n"
                      "00000200 04 n 01 friction 0 000 | the act of rubbing one object against another\n"
                      "00000210 04 n 01 rubbing 0 001 @ 00000200 n 0000 | the resistance met by moving one "
                      "surface over another\n"
                      "00000300 04 n 01 group_action 0 000 | action taken by a group of people\n"
                      "00000310 04 n 01 resistance 0 001 @ 00000300 n 0000 | the action of opposing something "
                      "that you disapprove of\n"
                      "00000400 06 n 01 electrical_device 0 000 | a device that uses electricity\n"
                      "00000410 06 n 01 resistance 0 001 @ 00000400 n 0000 | electrical device that resists "
                      "the flow of current\n";
  for (int i = 0; i < 12; ++i) {
    nouns += "000006" + std::to_string(10 + i) + " 06 n 01 polisher 0 000 | shines wood by rubbing\n";
    nouns += "000007" + std::to_string(10 + i) + " 06 n 01 circuit 0 000 | the current meets a resistance\n";
  }
  nouns += "00000500 06 n 01 writing_implement 0 000 | implement for writing\n"
           "00000510 06 n 01 pencil 0 001 @ 00000500 n 0000 | thin cylinder of graphite in wood; \"a pencil\"; "
           "\"two pencils\"\n"
           "00000600 27 n 01 graphite 0 000 | soft black carbon\n"
           "00000610 27 n 01 pencil 0 001 @ 00000600 n 0000 | graphite used in pencils\n" +
           split_body_file() +
           "00000700 08 n 01 bone 0 000 | rigid connective tissue of the skeleton; \"a bone\"; \"two bones\"\n"
           "00000800 27 n 01 animal_material 0 000 | material derived from animals\n"
           "00000810 27 n 01 bone 0 001 @ 00000800 n 0000 | the porous material of which bones are made\n";
  const std::vector<std::string> statements = noun_statements(nouns,
                                                            "resistance n 2 0 2 0 00000310 00000410\n"
                                                            "rubbing n 2 0 2 0 00000210 00000110\n"
                                                            "pencil n 2 0 2 0 00000510 00000610\n"
                                                            "bone n 2 0 2 0 00000700 00000810\n");
  for (const char* statement :
       {"The term \"rubbing\" names a kind of representation.", "The term \"resistance\" names a kind of group action.",
        "Rubbing is a kind of friction.", "A resistance is a kind of electrical device.",
        "The term \"pencil\" names a kind of graphite.", "A pencil is a kind of writing implement.",
        "The term \"bone\" names a kind of animal material."}) {
    EXPECT_THAT(statements, Contains(statement));
  }
}

// Uses that count a noun fewer times than they use it bare tell nothing of its count: an
// avoidance (one counted, four bare) is named, as an act; a scraper of the same uses stays
// counted, as the artifacts are.
TEST(NamedNouns, UsesMoreOftenBareThanCountedTellNothing) {
  std::string nouns = mass_act_file() + counted_artifact_file() +
                      "00000100 04 n 01 rejection 0 000 | the act of rejecting something\n"
                      "00000110 04 n 01 avoidance 0 001 @ 00000100 n 0000 | deliberately avoiding\n"
                      "00000200 06 n 01 hand_tool 0 000 | tool used in the hand\n"
                      "00000210 06 n 01 scraper 0 001 @ 00000200 n 0000 | tool for scraping\n"
                      "00000300 18 n 01 coward 0 000 | a person who shows fear; \"kept safe by avoidance\"; "
                      "\"an avoidance\"; \"cleaned by scraper\"; \"a scraper\"\n";
  for (int i = 0; i < 3; ++i) {
    nouns += "000004" + std::to_string(10 + i) + " 18 n 01 hermit 0 000 | one who lives by avoidance and by "
             "scraper\n";
  }
  const std::vector<std::string> statements = noun_statements(nouns, "");
  EXPECT_THAT(statements, Contains("The term \"avoidance\" names a kind of rejection."));
  EXPECT_THAT(statements, Contains("A scraper is a kind of hand tool."));
}

// One bare use of its own ("from control tower") does not make a noun of several words stuff
// where its head is counted and its file's nouns are counted: a control tower is named; a jump
// rope of the same uses stays bare, as the acts are.
TEST(NamedNouns, AFewBareUsesOfACountedFilesNounTellNothing) {
  std::string nouns = mass_act_file() + counted_artifact_file() +
                      "00000100 06 n 01 tower 0 000 | a structure taller than its diameter; \"two towers\"; "
                      "\"a tower\"\n"
                      "00000110 06 n 01 control_tower 0 001 @ 00000100 n 0000 | tower at an airfield\n"
                      "00000200 04 n 01 exercise 0 000 | the activity of exerting muscles; \"two exercises\"\n"
                      "00000210 04 n 01 jump_rope 0 001 @ 00000200 n 0000 | exercise with a skipping rope\n"
                      "00000300 18 n 01 pilot 0 000 | a person who flies; \"cleared from control tower\"; "
                      "\"fit from jump rope\"; \"two ropes\"; \"a rope\"\n";
  const std::vector<std::string> statements = noun_statements(nouns, "");
  EXPECT_THAT(statements, Contains("The term \"control tower\" names a kind of tower."));
  EXPECT_THAT(statements, Contains("Jump rope is a kind of exercise."));
}

// A food may be stuff or counted ("couscous", "a knish"), whatever its definition says: one the
// glosses never use is named, unless its own examples count it.
TEST(NamedNouns, FoodsNeverUsedAreNamed) {
  const std::vector<std::string> statements = noun_statements(
      "00000100 13 n 01 dish 0 001 ~ 00000110 n 0000 | a particular item of prepared food; \"two dishes\"; \"a dish\"\n"
      "00000110 13 n 01 couscous 0 001 @ 00000100 n 0000 | a spicy dish of pasta in the form of granules\n"
      "00000120 13 n 01 knish 0 001 @ 00000100 n 0000 | a baked pastry filled with potato; \"she ate a "
      "knish\"\n",
      "");
  for (const char* statement : {"The term \"couscous\" names a kind of dish.", "A kind of dish is called \"couscous\".",
                                "A knish is a kind of dish."}) {
    EXPECT_THAT(statements, Contains(statement));
  }
}

// The uses of its head tell nothing of an abstract noun of several words never used itself:
// "a plague" is counted, "septicemic plague" as often bare. They still tell of a thing's name
// ("a gluteal vein", above) and of a noun used itself.
TEST(NamedNouns, AbstractNounsOfSeveralWordsAreNotReadByTheirHead) {
  std::string nouns = split_state_file() +
                      "00000100 26 n 01 plague 0 000 | any epidemic disease with a high death rate\n"
                      "00000110 26 n 01 septicemic_plague 0 001 @ 00000100 n 0000 | a rapidly fatal form "
                      "spread through the bloodstream\n";
  for (int i = 0; i < 12; ++i) {
    nouns += "000003" + std::to_string(10 + i) + " 26 n 01 famine 0 000 | a scarcity of food; \"followed by a "
             "plague\"\n";
  }
  const std::vector<std::string> statements = noun_statements(nouns, "");
  EXPECT_THAT(statements, Contains("The term \"septicemic plague\" names a kind of plague."));
}

}  // namespace
}  // namespace tolvaran::wordnet

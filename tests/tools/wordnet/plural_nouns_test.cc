#include "tools/wordnet/plural_nouns.h"

#include <gtest/gtest.h>

namespace tolvaran::wordnet {
namespace {

// One synset per noun; the plural test reads only the words and the exceptions file.
constexpr std::string_view kPluralNounData =
    "00000100 05 n 02 peanut 0 goober 0 000 | a legume\n"
    "00000200 05 n 01 peanuts 0 000 | a trifling sum of money\n"
    "00000300 05 n 01 glass 0 000 | a brittle solid\n"
    "00000400 05 n 01 glasses 0 000 | spectacles\n"
    "00000500 05 n 01 amenity 0 000 | pleasantness\n"
    "00000600 05 n 01 amenities 0 000 | things that make you comfortable\n"
    "00000700 05 n 01 physics 0 000 | the science of matter and energy\n"
    "00000800 05 n 01 auspex 0 000 | an augur\n"
    "00000900 05 n 01 auspices 0 000 | kindly endorsement\n"
    "00001000 05 n 01 specie 0 000 | coins\n"
    "00001100 05 n 01 species 0 000 | a taxonomic group\n"
    "00001200 05 n 01 bos 0 000 | a kind of cattle\n"
    "00001300 05 n 01 boss 0 000 | a person in charge\n"
    "00001400 05 n 01 o 0 000 | a letter\n"
    "00001500 05 n 01 os 0 000 | a bone\n"
    "00001600 05 n 01 Anu 0 000 | a sky god\n"
    "00001700 05 n 01 anus 0 000 | an opening\n"
    "00001800 05 n 01 field_of_operation 0 000 | a theatre of war\n"
    "00001900 05 n 01 field_of_operations 0 000 | a theatre of war\n"
    "00002000 05 n 01 news 0 000 | information\n"
    "00002100 05 n 01 grain 0 000 | a small hard seed\n"
    "00002200 05 n 01 grains_of_paradise 0 000 | a West African herb\n"
    "00002300 13 n 01 good 0 000 | articles of commerce\n"
    "00002400 13 n 01 baked_goods 0 000 | foods (like breads and cakes and pastries) that are cooked in an oven\n"
    "00002500 13 n 01 chip 0 000 | a thin crisp slice of potato\n"
    "00002600 13 n 01 fish_and_chips 0 000 | fried fish and french-fried potatoes\n"
    "00002700 04 n 01 ball 0 000 | a pitch that is not in the strike zone\n"
    "00002800 04 n 01 base_on_balls 0 000 | (baseball) an advance to first base by a batter who receives four balls\n"
    "00002900 28 n 01 minute 0 000 | a unit of time equal to 60 seconds\n"
    "00003000 28 n 01 15_minutes 0 000 | a quarter of an hour\n"
    "00003100 10 n 02 plural 0 plural_form 0 000 | the form of a word that is used to denote more than one\n"
    "00003200 06 n 01 bifocals 0 001 ;u 00003100 n 0000 | eyeglasses having two focal lengths\n"
    "00003300 06 n 01 bedspring 0 001 ;u 00003100 n 0000 | (usually plural) one of the springs holding up the "
    "mattress of a bed\n"
    "00003400 06 n 01 Epsom_salts 0 001 ;u 00003100 n 0000 | (used with a singular noun) hydrated magnesium "
    "sulfate used as a laxative\n"
    "00003500 06 n 01 gasworks 0 001 ;u 00003100 n 0000 | the workplace where coal gas is manufactured\n"
    "00003600 23 n 01 mile 0 000 | a unit of length equal to 1760 yards\n"
    "00003700 07 n 01 miles_per_hour 0 000 | a unit of speed\n";

// A plural names one thing when its singular is a noun of its own; words that merely end in
// "s" do not: a singular-looking stem that is only a name, a letter, a known singular, "ss".
// Of "X of Y" and "X per Y", X tells.
TEST(PluralNouns, TellsPluralFormsFromWordsEndingInS) {
  Dictionary dictionary;
  ASSERT_TRUE(parse_data_file(kPluralNounData, "data.noun", 'n', dictionary.synsets));
  ASSERT_TRUE(parse_exception_file("auspices auspex\n", "noun.exc", 'n', dictionary.exceptions));
  const PluralNouns plurals(dictionary);
  const struct {
    const char* word;
    bool plural;
  } cases[] = {
      {"peanuts", true},   {"Peanuts", true},              {"glasses", true},  {"amenities", true},
      {"physics", true},   {"auspices", true},             {"peanut", false},  {"species", false},
      {"boss", false},     {"os", false},                  {"anus", false},    {"field of operations", false},
      {"news", false},     {"goobers", false},             {"grains of paradise", true},
      {"baked goods", true}, {"fish and chips", false},     {"base on balls", false}, {"15 minutes", false},
      {"bifocals", false}, {"gasworks", false},              {"miles per hour", true},
  };
  for (const auto& c : cases) EXPECT_EQ(plurals.contains(c.word), c.plural) << c.word;
}

// The database labels some senses as used in the plural: a word of one ending in "s" is plural in
// form, whether or not its singular is a noun ("bifocals"), but not the singular of one used
// "usually" in the plural, one said to take a singular verb, nor a known singular.
TEST(PluralNouns, ReadsTheDatabasesPluralLabel) {
  Dictionary dictionary;
  ASSERT_TRUE(parse_data_file(kPluralNounData, "data.noun", 'n', dictionary.synsets));
  const PluralNouns plurals(dictionary);
  const auto labelled = [&](std::string_view word) {
    for (std::size_t i = 0; i < dictionary.synsets.size(); ++i) {
      for (const std::string& own : dictionary.synsets[i].words) {
        if (own == word) return plurals.labelled(i, word);
      }
    }
    ADD_FAILURE() << "no synset writes " << word;
    return false;
  };
  EXPECT_TRUE(labelled("bifocals"));
  EXPECT_FALSE(labelled("bedspring"));
  EXPECT_FALSE(labelled("Epsom salts"));
  EXPECT_FALSE(labelled("gasworks"));
  EXPECT_FALSE(labelled("peanuts"));
}

}  // namespace
}  // namespace tolvaran::wordnet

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
    "00002200 05 n 01 grains_of_paradise 0 000 | a West African herb\n";

// A plural names one thing when its singular is a noun of its own; words that merely end in
// "s" do not: a singular-looking stem that is only a name, a letter, a known singular, "ss".
// Of "X of Y", X tells.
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
  };
  for (const auto& c : cases) EXPECT_EQ(plurals.contains(c.word), c.plural) << c.word;
}

}  // namespace
}  // namespace tolvaran::wordnet

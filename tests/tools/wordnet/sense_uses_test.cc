#include "tools/wordnet/sense_uses.h"

#include <gtest/gtest.h>

namespace tolvaran::wordnet {
namespace {

const Dictionary& sample_dictionary() {
  static const Dictionary dictionary = *load_dictionary(TOLVARAN_WORDNET_SAMPLE_DIR);
  return dictionary;
}

std::size_t synset_at(const Dictionary& dictionary, char pos, std::uint32_t offset) {
  for (std::size_t i = 0; i < dictionary.synsets.size(); ++i)
    if (dictionary.synsets[i].pos == pos && dictionary.synsets[i].offset == offset) return i;
  ADD_FAILURE() << "no synset " << offset;
  return dictionary.synsets.size();
}

// A count line names a word of a synset by its lexicographer file and lexical id, and a
// satellite also by its head adjective: "heavy%3:00:01::" is the "heavy" of lexical id 1,
// "ephemeral%5:00:00:impermanent:00" the satellite under "impermanent".
TEST(SenseUses, CountsReachTheWordsTheirKeysName) {
  const Dictionary& dictionary = sample_dictionary();
  const SenseUses uses(dictionary);
  const struct {
    char pos;
    std::uint32_t offset;
    const char* word;
    std::uint32_t count;
  } cases[] = {
      {'a', 1184932, "heavy", 32},       {'n', 10167361, "heavy", 0},   {'n', 11410625, "effect", 101},
      {'n', 11410625, "Effect", 101},    {'n', 11410625, "result", 0},  {'n', 5917477, "effect", 9},
      {'v', 137313, "affect", 43},       {'n', 7479926, "affect", 1},   {'s', 1756293, "ephemeral", 1},
      {'s', 1756293, "short-lived", 0},  {'n', 2161078, "ephemeral", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(uses.count(synset_at(dictionary, c.pos, c.offset), c.word), c.count) << c.offset << " " << c.word;
  }
}

// Two words of one file with one lexical id share a key: its count belongs to neither.
TEST(SenseUses, AKeyOfTwoWordsCountsForNeither) {
  Dictionary dictionary;
  ASSERT_TRUE(parse_data_file("00000100 06 n 01 bank 0 000 | a building\n"
                              "00000200 06 n 01 bank 0 000 | a container\n"
                              "00000300 06 n 01 bank 1 000 | a slope\n",
                              "data.noun", 'n', dictionary.synsets));
  ASSERT_TRUE(parse_count_file("bank%1:06:00:: 1 20\nbank%1:06:01:: 2 5\n", "cntlist.rev", dictionary.sense_counts));
  const SenseUses uses(dictionary);
  EXPECT_EQ(uses.count(0, "bank"), 0u);
  EXPECT_EQ(uses.count(1, "bank"), 0u);
  EXPECT_EQ(uses.count(2, "bank"), 5u);
}

}  // namespace
}  // namespace tolvaran::wordnet

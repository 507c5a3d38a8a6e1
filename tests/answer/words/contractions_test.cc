#include "src/answer/words/contractions.h"

#include <gtest/gtest.h>

namespace tolvaran {
namespace {

TEST(ResolveContractions, ReadsEachPieceAsTheWordsItStandsFor) {
  const struct {
    const char* question;
    const char* read;
  } cases[] = {
      {"what's a whale?", "what is a whale?"},
      {"what\u2019s a whale?", "what is a whale?"},  // right single quotation mark
      {"who's, where's, how's", "who is, where is, how is"},
      {"what're bats?", "what are bats?"},
      {"why doesn't it work", "why does not it work"},
      {"isn't a tomato a fruit?", "is a tomato a fruit?"},  // an opening negation asks the plain question
      {"can't i, won't i, don't i", "can i, will not i, do not i"},
      {"hadrian's wall, st. john's wort", "hadrian wall, st. john wort"},  // possessives name nothing more
      {"i'm sick, i've a cold, we'll see, i'd go, they're here", "i sick, i a cold, we see, i go, they are here"},
      {"o'clock, rock'n'roll, 'quoted', the '90s", "o'clock, rock'n'roll, 'quoted', the '90s"},
      {"cats' toys, what's", "cats' toys, what is"},
      {"café's menu, naïve's", "café menu, naïve"},
      // Typed without the apostrophe, as the same words; words of their own stay.
      {"whats a whale, im sick, ive a cold, i cant sleep", "what is a whale, i sick, i a cold, i can not sleep"},
      {"isnt a tomato a fruit?", "is a tomato a fruit?"},
      // An opening "can't" with no subject after it says what the asker cannot do.
      {"cant sleep, what helps", "can not sleep, what helps"},
      {"can't  drop off at night", "can not  drop off at night"},
      {"cant, what", "can not, what"},
      {"refused cos my iron was low, coz, cuz", "refused because my iron was low, because, because"},
      {"can't my son take it", "can my son take it"},
      {"wont, ill, well, its, hes, cants", "wont, ill, well, its, hes, cants"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(resolve_contractions(c.question), c.read) << c.question;
}

}  // namespace
}  // namespace tolvaran

// Asides that ask nothing leave the question; the words around them stay in their order.
#include "src/answer/words/idle_asides.h"

#include <gtest/gtest.h>

#include <string>

#include "src/answer/words/question_tokens.h"
#include "src/modules/tokenizer.h"

namespace tolvaran {
namespace {

TEST(IdleAsides, LeaveTheWordsAroundThem) {
  const struct {
    const char* question;
    const char* read;
  } cases[] = {
      {"feel tense all the time for no reason", "feel tense all the time"},
      {"on edge for no apparent reason lately", "on edge lately"},
      {"feeling sick again and i do not know why", "feeling sick again and i"},
      {"not sure why but i cant sleep", "but i cant sleep"},
      {"for some reason my knees ache", "my knees ache"},
      // What asks a cause or a reason stays.
      {"why do i feel sick", "why do i feel sick"},
      {"reasons for nausea", "reasons for nausea"},
      {"no reason", "no reason"},
  };
  for (const auto& c : cases) EXPECT_EQ(join_tokens(drop_idle_asides(tokenize(c.question))), c.read) << c.question;
}

}  // namespace
}  // namespace tolvaran

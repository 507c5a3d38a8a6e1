/*
 * Feeds short texts in the database's own line formats to the data, index, count and exception
 * parsers and checks the records they append to the caller's vector. No file is opened: the name
 * passed in serves as the prefix of error messages, followed by a line number counted from 1.
 * Results are asserted before records or errors are read.
 */
#include "tools/wordnet/wordnet_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

namespace tolvaran::wordnet {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(WordnetDataFile, ReadsWordsPointersAndGloss) {
  std::vector<Synset> synsets;
  const auto ok = parse_data_file(
      "  1 licence text\n"
      "02084071 05 n 02 dog 0 Canis_familiaris b 002 @ 02083346 n 0000 + 01047745 v 0101 | a member of the genus "
      "Canis; \"the dog barked\"  \n",
      "data.noun", 'n', synsets);
  ASSERT_TRUE(ok) << ok.error().message;
  ASSERT_EQ(synsets.size(), 1u);
  const Synset& dog = synsets[0];
  EXPECT_EQ(dog.offset, 2084071u);
  EXPECT_EQ(dog.pos, 'n');
  // Underscores in the file stand for spaces within a word.
  EXPECT_THAT(dog.words, ElementsAre("dog", "Canis familiaris"));
  ASSERT_EQ(dog.pointers.size(), 2u);
  EXPECT_EQ(dog.pointers[0].symbol, "@");
  EXPECT_EQ(dog.pointers[0].target_offset, 2083346u);
  EXPECT_EQ(dog.pointers[1].target_pos, 'v');
  // The pointer's "0101" is two hexadecimal pairs, source word 1 and target word 1; "0000" links
  // the synsets as wholes.
  EXPECT_EQ(dog.pointers[1].source_word, 1);
  EXPECT_EQ(dog.pointers[1].target_word, 1);
  EXPECT_EQ(dog.gloss, "a member of the genus Canis; \"the dog barked\"");
  EXPECT_EQ(dog.line, 2u);
  EXPECT_EQ(dog.lex_file, 5u);
  // Lexical ids are hexadecimal digits, so the "b" after Canis_familiaris reads as 11.
  EXPECT_THAT(dog.lex_ids, ElementsAre(0u, 0xbu));
}

TEST(WordnetDataFile, SkipsVerbFramesAndAdjectiveMarkers) {
  std::vector<Synset> verbs;
  // Between the pointer count and the gloss, a verb line has a frame count and that many "+ frame
  // word" groups, here two. They must be consumed, or they would count as stray text before the
  // gloss.
  ASSERT_TRUE(parse_data_file("01047745 32 v 01 bark 0 000 02 + 01 00 + 02 00 | make barking sounds\n", "data.verb",
                              'v', verbs));
  EXPECT_THAT(verbs.at(0).words, ElementsAre("bark"));
  EXPECT_EQ(verbs.at(0).gloss, "make barking sounds");

  std::vector<Synset> adjectives;
  ASSERT_TRUE(parse_data_file("00002098 00 s 01 unable(p) 0 000 | not able\n", "data.adj", 'a', adjectives));
  // The part of speech comes from the line, not from the argument: a satellite "s" is accepted in
  // the file read as 'a'. The marker "(p)" is cut from the word.
  EXPECT_EQ(adjectives.at(0).pos, 's');
  EXPECT_THAT(adjectives.at(0).words, ElementsAre("unable"));
}

TEST(WordnetDataFile, DamagedLinesNameFileAndLine) {
  // Each text starts with a sound line, so the expected ":2: " shows that the error names the
  // damaged line and not just the first.
  const auto expect_error = [](std::string_view text, std::string_view part) {
    std::vector<Synset> synsets;
    const auto ok = parse_data_file(text, "data.noun", 'n', synsets);
    ASSERT_FALSE(ok) << text;
    EXPECT_THAT(ok.error().message, HasSubstr("data.noun:2: "));
    EXPECT_THAT(ok.error().message, HasSubstr(part));
  };
  const std::string good = "02075296 05 n 01 carnivore 0 000 | a mammal\n";
  // The counts disagree with what follows: two words announced and one given, then two pointers
  // announced and one given.
  expect_error(good + "02083346 05 n 02 canine 0 | mammals\n", "word list");
  expect_error(good + "02083346 05 n 01 canine 0 002 @ 02075296 n 0000 | mammals\n", "pointers");
  // "03" names a third source word in a synset that has one.
  expect_error(good + "02083346 05 n 01 canine 0 001 @ 02075296 n 0300 | mammals\n", "source word 3");
  expect_error(good + "02083346 05 n 01 canine 0 001 @ 0207529x n 0000 | mammals\n", "not a valid number");
  expect_error(good + "02083346 05 v 01 canine 0 000 | mammals\n", "does not belong");
  expect_error(good + "02083346 05 n 01 canine 0 000 mammals\n", "gloss separator");
  expect_error(good + "02083346 05 n 01 canine 0 000 extra | mammals\n", "before the gloss");
  // The file number must have two digits, so "5" is refused where "05" passes.
  expect_error(good + "02083346 5 n 01 canine 0 000 | mammals\n", "lexicographer file number");
  expect_error(good + "02083346 05 n 01 canine x 000 | mammals\n", "lexical id");
}

TEST(WordnetIndexFile, ReadsSensesInOrderAndChecksCounts) {
  std::vector<IndexEntry> entries;
  // After the lemma and part of speech come 2 synsets and 3 pointer symbols, then the three
  // symbols, two more counts and the offsets. The symbols must be skipped by their count to reach
  // the offsets, whose order is the order of senses.
  ASSERT_TRUE(parse_index_file("dog n 2 3 @ %p + 2 1 02084071 10023039  \n", "index.noun", 'n', entries));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].lemma, "dog");
  EXPECT_THAT(entries[0].offsets, ElementsAre(2084071u, 10023039u));

  // Three synsets are announced but two offsets follow.
  const auto short_list = parse_index_file("dog n 3 0 2 1 02084071 10023039\n", "index.noun", 'n', entries);
  ASSERT_FALSE(short_list);
  EXPECT_THAT(short_list.error().message, HasSubstr("index.noun:1: the synset list does not match its count"));
}

TEST(WordnetCountFile, ReadsSenseKeysAndTagCounts) {
  std::vector<SenseCount> counts;
  // The fields are sense key, sense number and tag count. The first line's 1 and 101 differ, so
  // taking the wrong field would show.
  ASSERT_TRUE(parse_count_file("effect%1:19:00:: 1 101\nheavy%5:00:00:thick:02 4 4\n", "cntlist.rev", counts));
  ASSERT_EQ(counts.size(), 2u);
  EXPECT_EQ(counts[0].sense_key, "effect%1:19:00::");
  EXPECT_EQ(counts[0].count, 101u);
  EXPECT_EQ(counts[1].sense_key, "heavy%5:00:00:thick:02");
  EXPECT_EQ(counts[1].count, 4u);

  // In turn: a key without "%", a missing count, a count that is no number, and a field too many.
  for (const char* line : {"effect 1 101\n", "effect%1:19:00:: 1\n", "effect%1:19:00:: 1 lots\n",
                           "effect%1:19:00:: 1 101 7\n"}) {
    const auto damaged = parse_count_file(fmt::format("heavy%3:00:01:: 1 32\n{}", line), "cntlist.rev", counts);
    ASSERT_FALSE(damaged) << line;
    EXPECT_THAT(damaged.error().message, HasSubstr("cntlist.rev:2: ")) << line;
  }
}

TEST(WordnetExceptionFile, ReadsFormsAndLemmas) {
  std::vector<ExceptionEntry> entries;
  // The first word of a line is the irregular form and all the others are its lemmas, so "bases"
  // keeps both "base" and "basis".
  ASSERT_TRUE(parse_exception_file("men man\nbases base basis\n", "noun.exc", 'n', entries));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].form, "bases");
  EXPECT_THAT(entries[1].lemmas, ElementsAre("base", "basis"));
  // A form with no lemma is refused.
  EXPECT_FALSE(parse_exception_file("lonely\n", "noun.exc", 'n', entries));
}

}  // namespace
}  // namespace tolvaran::wordnet

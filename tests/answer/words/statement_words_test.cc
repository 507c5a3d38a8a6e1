#include "src/answer/selection/statement_words.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolvaran {
namespace {

using Words = std::vector<std::string>;

TEST(CollectContentWords, StemsContentWordsAndMarksNegation) {
  struct Case {
    std::string_view text;
    Words expected;
  };
  const Case cases[] = {
      {"Turmeric does not reduce pain", {"turmer", "reduc", "pain", "~not"}},
      {"It doesn't help", {"~not"}},
      {"No", {"~not"}},
      {"Never NEVER never", {"~not"}},  // one marker, however many cues
      {"Aspirin fails, without doubt", {"aspirin", "doubt", "~not"}},
      {"pain PAIN pain-relief", {"pain", "pain", "pain", "relief"}},  // repeats kept
      {"It is also often said that it might help", {}},
      {"", {}},
      {"x y zz go", {}},  // one- and two-byte words
      {"Vitamin B12 in 2020", {"vitamin", "b12", "2020"}},
      {"ÉCHINACÉE agit", {"échinacée", "agit"}},  // lower-cased, non-ASCII kept whole
      {"notable nothing", {"notabl", "noth"}},    // cues match whole words only
  };
  for (const Case& c : cases) EXPECT_EQ(collect_content_words(c.text), c.expected) << c.text;
}

TEST(BuildNameSet, KeepsCapitalisedWordsAndNumbers) {
  struct Case {
    std::string_view text;
    SortedWords expected;
  };
  const Case cases[] = {
      {"Vitamin C and iron from 2020 trials", {"2020", "vitamin"}},
      {"The Garlic", {"garlic"}},  // "the" is a stopword even when capitalised
      {"ÉCHINACÉE and Ölsaat", {"échinacée", "ölsaat"}},
      {"ice ÇA Zn 7up", {"7up", "ça"}},  // "ça" has 3 bytes, "zn" only 2
      {"Garlic and GARLIC", {"garlic"}},  // once each
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(build_name_set(c.text), c.expected) << c.text;
}

bool same(std::string_view a, std::string_view b) {
  return is_same_statement(build_word_set(collect_content_words(a)), build_word_set(collect_content_words(b)),
                           build_name_set(a), build_name_set(b));
}

TEST(IsSameStatement, ComparesStatementTexts) {
  struct Case {
    std::string_view a;
    std::string_view b;
    bool same;
  };
  const Case cases[] = {
      {"Garlic may lower blood pressure", "Garlic may lower blood pressure in adults", true},
      {"Garlic may lower blood pressure", "Onions may lower blood pressure", false},  // words 0.6, names 0
      {"garlic may lower blood pressure", "onions may lower blood pressure", true},   // no names to compare
      {"Garlic lowers blood pressure", "Garlic does not lower blood pressure", false},
      {"Garlic does not lower blood pressure", "Garlic never lowers blood pressure", true},
      {"It is also said", "It is also said", false},  // empty content words
      {"Ginger eases nausea", "Ginger eases nausea", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(same(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(same(c.b, c.a), c.same) << c.b << " / " << c.a;
  }
}

// A set of `shared` common words plus `own` words of its own, named by `tag`.
SortedWords make_set(int shared, int own, char tag) {
  std::vector<std::string> words;
  for (int i = 0; i < shared; ++i) words.push_back(std::string("w").append(std::to_string(i)));
  for (int i = 0; i < own; ++i) words.push_back(std::string(1, tag).append(std::to_string(i)));
  return build_word_set(std::move(words));
}

TEST(IsSameStatement, ThresholdsAreInclusive) {
  struct Case {
    int common, only_a, only_b;        // content words
    int common_names, only_c, only_d;  // name words
    bool same;
  };
  const Case cases[] = {
      {11, 4, 5, 0, 0, 0, true},   // 11 / 20 = 0.55
      {11, 5, 5, 0, 0, 0, false},  // 11 / 21
      {20, 0, 0, 3, 2, 9, true},   // names 3 / 5 = 0.6
      {20, 0, 0, 3, 3, 3, false},  // names 3 / 6
      {20, 0, 0, 0, 4, 0, true},   // one name set empty
      {20, 0, 0, 0, 1, 1, false},  // disjoint names
  };
  for (const Case& c : cases) {
    const SortedWords a = make_set(c.common, c.only_a, 'a');
    const SortedWords b = make_set(c.common, c.only_b, 'b');
    const SortedWords names_c = make_set(c.common_names, c.only_c, 'c');
    const SortedWords names_d = make_set(c.common_names, c.only_d, 'd');
    EXPECT_EQ(is_same_statement(a, b, names_c, names_d), c.same) << c.common << "/" << c.only_a << "/" << c.only_b;
    EXPECT_EQ(is_same_statement(b, a, names_d, names_c), c.same) << c.common << "/" << c.only_a << "/" << c.only_b;
  }
}

TEST(IsSameClaim, NeedsTheSameTwoEntities) {
  struct Case {
    std::string_view statement_a, subject_a, object_a;
    std::string_view statement_b, subject_b, object_b;
    bool same;
  };
  const Case cases[] = {
      // One template, different facts: the words overlap (3 of 5) but the entities differ.
      {"A killer whale is a kind of dolphin.", "killer whale", "dolphin",
       "A dolphin is a kind of toothed whale.", "dolphin", "toothed whale", false},
      {"A killer whale is a kind of dolphin.", "killer whale", "dolphin",
       "A pilot whale is a kind of dolphin.", "pilot whale", "dolphin", false},
      // The same two entities: by name, ignoring case and outer white space, in either order.
      {"Garlic lowers blood pressure.", "garlic", "blood pressure",
       "Garlic lowers blood pressure in adults.", " Garlic", "Blood Pressure ", true},
      {"A kind of garlic is a clove.", "garlic", "clove", "A clove is a kind of garlic.", "clove", "garlic", true},
      {"Garlic lowers blood pressure.", "", "", "Garlic lowers blood pressure in adults.", "", "", true},
      // One text (the members of a statement group carry their group's) with other entities.
      {"Turmeric and curcumin may reduce inflammation.", "turmeric", "inflammation",
       " Turmeric and curcumin may reduce inflammation.", "curcumin", "inflammation", true},
      {"It is also said.", "a", "b", "It is also said.", "c", "d", false},  // no content words
      // A fact joining an entity to itself shares its parties with none: only its own text.
      {"Big is another word for large.", "big", "big", "Big is another word for heavy.", "big", "big", false},
      {"Big is another word for large.", "big", "big", "Big is another word for large.", "big", "big", true},
      // Same entities, different statements.
      {"Garlic lowers blood pressure.", "garlic", "blood pressure", "Garlic raises nothing at all.", "garlic",
       "blood pressure", false},
  };
  for (const Case& c : cases) {
    const ClaimWords a = describe_claim(c.statement_a, c.subject_a, c.object_a);
    const ClaimWords b = describe_claim(c.statement_b, c.subject_b, c.object_b);
    EXPECT_EQ(is_same_claim(a, b), c.same) << c.statement_a << " / " << c.statement_b;
    EXPECT_EQ(is_same_claim(b, a), c.same) << c.statement_b << " / " << c.statement_a;
  }
}

TEST(BuildWordSet, SortsAndDropsRepeats) {
  EXPECT_EQ(build_word_set({"pain", "relief", "pain", "~not", "aspirin"}),
            (SortedWords{"aspirin", "pain", "relief", "~not"}));
  EXPECT_TRUE(build_word_set({}).empty());
}

TEST(IsSameStatement, NegationMarkerMustAgreeAndCountsAsAWord) {
  const SortedWords plain = build_word_set({"garlic", "lower", "pressur"});
  const SortedWords negated = build_word_set({"garlic", "lower", "pressur", std::string(kNegationMarker)});
  const SortedWords none;
  EXPECT_FALSE(is_same_statement(plain, negated, none, none));
  EXPECT_FALSE(is_same_statement(negated, plain, none, none));
  EXPECT_TRUE(is_same_statement(negated, negated, none, none));
  // Shared marker: 2 of 4 without it would fail; with it 3 of 5 passes.
  const SortedWords a = build_word_set({"garlic", "lower", "blood", std::string(kNegationMarker)});
  const SortedWords b = build_word_set({"garlic", "lower", "heart", std::string(kNegationMarker)});
  EXPECT_TRUE(is_same_statement(a, b, none, none));
  EXPECT_FALSE(is_same_statement(build_word_set({"garlic", "lower", "blood"}),
                                 build_word_set({"garlic", "lower", "heart"}), none, none));
}

}  // namespace
}  // namespace tolvaran

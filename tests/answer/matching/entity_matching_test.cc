// Entity matching and entity lookups over loaded, writer-built modules.
#include "src/answer/entities/entity_matching.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/answer/entities/entity_lookup.h"
#include "src/answer/words/question_tokens.h"
#include "src/modules/tokenizer.h"
#include "tests/answer/support/knowledge_base_fixture.h"

namespace tolvaran::testing {
namespace {

class EntityMatchingTest : public KnowledgeBaseTest {
 protected:
  void SetUp() override {
    KnowledgeBaseTest::SetUp();
    base_ = load({
        module_description("herbs",
                    {"garlic", "blood pressure", "high blood pressure", "blood", "pressure", "apple", "cherry", "berry",
                     "health benefits", "vitamin c", "can", "ginger", "side effects of raw garlic"},
                    {{"ginger root", "ginger"}, {"stinking rose", "garlic"}}),
        module_description("kitchen", {"garlic", "berries"}),
    });
  }

  std::string ref_text(const EntityRef& ref) const {
    return fmt::format("{}:{}", ref.module_index, read_entity_name(*base_.modules.at(ref.module_index), ref.entity_id));
  }

  // "start+length m:name m:name ..." per match.
  std::vector<std::string> describe(const std::vector<EntityMatch>& matches) const {
    std::vector<std::string> out;
    for (const EntityMatch& match : matches) {
      std::string text = fmt::format("{}+{}", match.start, match.length);
      for (const EntityRef& ref : match.refs) text.append(" ").append(ref_text(ref));
      out.push_back(std::move(text));
    }
    return out;
  }

  std::vector<std::string> describe(const std::vector<EntityRef>& refs) const {
    std::vector<std::string> out;
    for (const EntityRef& ref : refs) out.push_back(ref_text(ref));
    return out;
  }

  KnowledgeBase base_;
};

TEST_F(EntityMatchingTest, MatchesLongestWindowsFirstThenSingularForms) {
  const struct {
    const char* question;
    std::vector<std::string> matches;
  } cases[] = {
      // The two-word window matches first; its tokens are not matched again alone.
      {"Does garlic lower blood pressure?", {"3+2 0:blood pressure", "1+1 0:garlic 1:garlic"}},
      {"high blood pressure", {"0+3 0:high blood pressure"}},
      // Windows hold at most four tokens: a stored five-word name never matches whole.
      {"side effects of raw garlic", {"4+1 0:garlic 1:garlic"}},
      // "apples" is tried first, then "appl", then "apple".
      {"What are the benefits of apples?", {"5+1 0:apple"}},
      {"cherries", {"0+1 0:cherry"}},
      // "berries" itself is stored in module 1, so the form "berry" of module 0 is never tried.
      {"berries", {"0+1 1:berries"}},
      {"ginger root tea", {"0+2 0:ginger"}},
      {"the stinking rose", {"1+2 0:garlic"}},
      // A lone stopword is never looked up, even when it is stored.
      {"can garlic", {"1+1 0:garlic 1:garlic"}},
      {"health benefits of vitamin c", {"0+2 0:health benefits", "3+2 0:vitamin c"}},
      {"blood pressure blood", {"0+2 0:blood pressure", "2+1 0:blood"}},
      {"GARLIC", {"0+1 0:garlic 1:garlic"}},
      {"what is it that you do", {}},
      {"grass virus analysis gas", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(describe(match_entities(base_, tokenize(c.question))), c.matches) << c.question;
  }
}

// A dictionary that holds a capital by another of its names ("capital of japan"), a kind that
// the capital is and one that it is not, and a verb of two words ("throw up") among the words
// that would otherwise match alone ("up", "japan"), and names that hold a possessive.
writer::ModuleDescription dictionary_of_other_names() {
  writer::ModuleDescription description =
      module_description("words", {"Tokyo", "japan", "national capital", "city", "seat", "vomit", "up", "nauru",
                                   "St John's wort", "brewer's yeast", "yeast"},
                         {{"capital of japan", "Tokyo"}, {"throw up", "vomit"}, {"capital of nauru", "nauru"},
                          {"st john's wort", "St John's wort"}},
                         {{"INSTANCE_OF", {}}, {"IS_A", {}}});
  description.facts = {
      stated_fact("Tokyo", "INSTANCE_OF", "national capital", "Tokyo is an instance of a national capital."),
      stated_fact("national capital", "IS_A", "city", "A national capital is a kind of city."),
      stated_fact("nauru", "IS_A", "seat", "Nauru is a kind of seat."),
  };
  return description;
}

TEST_F(EntityMatchingTest, OtherWordingsNameWhatTheModulesHold) {
  base_ = load({dictionary_of_other_names()});
  const struct {
    const char* question;
    std::vector<std::string> matches;
  } cases[] = {
      // An owner before what it owns, with its possessive or without.
      {"japans capital", {"0+2 0:Tokyo"}},
      {"japan capital", {"0+2 0:Tokyo"}},
      // A word that says what kind the capital is may stand beside it; one that does not may not.
      {"whats japans capital city", {"1+3 0:Tokyo"}},
      {"capital city of japan", {"0+4 0:Tokyo"}},
      {"capital town of japan", {"3+1 0:japan"}},
      {"capital city of nauru", {"1+1 0:city", "3+1 0:nauru"}},
      // A verb of two words, inflected on its first.
      {"i keep throwing up", {"2+2 0:vomit"}},
      {"i threw up", {"2+1 0:up"}},
      // A name held with a possessive, typed without its apostrophe.
      {"is st johns wort safe", {"1+3 0:St John's wort"}},
      {"brewers yeast", {"0+2 0:brewer's yeast"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(describe(match_entities(base_, tokenize(c.question))), c.matches) << c.question;
  }
  const PhraseReading reading = read_phrase_entities(base_, "japans capital city");
  EXPECT_EQ(reading.text, "capital of japan");
  EXPECT_TRUE(reading.reworded);
  EXPECT_TRUE(read_phrase_entities(base_, "throwing up").reworded);
  EXPECT_FALSE(read_phrase_entities(base_, "throw up").reworded);
  EXPECT_TRUE(read_phrase_entities(base_, "brewers yeast").reworded);
  // Read as a question, the possessive's "'s" is dropped.
  EXPECT_EQ(describe(match_entities(base_, question_tokens("St John's wort?"))),
            std::vector<std::string>{"0+3 0:St John's wort"});
}

TEST_F(EntityMatchingTest, QuestionEntitiesAreDistinctInFirstSeenOrder) {
  const std::string filler_95 = [] {
    std::string text;
    for (int i = 0; i < 95; ++i) text += "word ";
    return text;
  }();
  const struct {
    std::string question;
    std::vector<std::string> refs;
  } cases[] = {
      {"garlic, blood pressure and garlic", {"0:blood pressure", "0:garlic", "1:garlic"}},
      {"stinking rose or garlic", {"0:garlic", "1:garlic"}},
      // Only the first 96 tokens are matched.
      {filler_95 + "garlic", {"0:garlic", "1:garlic"}},
      {filler_95 + "word garlic", {}},
      {"", {}},
      {"?!... ,;: --", {}},
      {"\xff\xfe garlic \xc3", {"0:garlic", "1:garlic"}},
      {"the of and is what who how", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(match_question_entities(base_, c.question)), c.refs) << c.question;
}

TEST_F(EntityMatchingTest, LongQuestionsStayBounded) {
  std::string huge;
  while (huge.size() < 100 * 1024) huge += "garlic apples blood pressure tea ";
  EXPECT_EQ(describe(match_question_entities(base_, huge)),
            (std::vector<std::string>{"0:blood pressure", "0:garlic", "1:garlic", "0:apple"}));
  std::string words;
  for (int i = 0; i < 200; ++i) words += fmt::format("w{} ", i);
  EXPECT_TRUE(match_question_entities(base_, words + "garlic").empty());
}

TEST_F(EntityMatchingTest, NoModulesMatchesNothing) {
  const KnowledgeBase empty;
  EXPECT_TRUE(match_entities(empty, tokenize("garlic")).empty());
  EXPECT_TRUE(match_question_entities(empty, "blood pressure").empty());
}

// Surface rows given byte for byte: the id after the separator byte is a LEB128 number cut to
// 32 bits, missing id bytes read as 0, and a row without the separator is no match.
TEST_F(EntityMatchingTest, SurfaceRowsDecodeTheirEntityId) {
  writer::ModuleDescription description = module_description("raw", {"alpha", "nul"});
  description.header.salt = kFixedSalt;
  description.section_overrides = {raw_key_table(qem::kSurfaceSection, {
                                                                    std::string("bare"),
                                                                    std::string("big\0\x80\x80\x80\x80\x7f", 9),
                                                                    std::string("cut\0\x81", 5),
                                                                    std::string("nul\0", 4),
                                                                    std::string("two\0\x81\x01", 6),
                                                                    std::string("zero\0", 5),
                                                                })};
  const KnowledgeBase base = load({description});
  ASSERT_EQ(base.modules.size(), 1u);
  const ModuleFile& module = *base.modules[0];
  EXPECT_EQ(find_entity_by_surface(module, "big"), 0xF0000000u);
  EXPECT_EQ(find_entity_by_surface(module, "bare"), std::nullopt);
  EXPECT_EQ(find_entity_by_surface(module, "cut"), 1u);  // a number cut off by the row's end
  EXPECT_EQ(find_entity_by_surface(module, "two"), 129u);
  EXPECT_EQ(find_entity_by_surface(module, "zero"), 0u);  // no id bytes after the separator
  // "nul" is an entity name (id 1) as well as a surface: the name table is asked first.
  EXPECT_EQ(find_entity_by_surface(module, "nul"), 1u);
  EXPECT_EQ(find_entity_by_surface(module, "alpha"), 0u);
  EXPECT_EQ(find_entity_by_surface(module, ""), std::nullopt);
  EXPECT_EQ(find_entity_by_surface(module, "missing"), std::nullopt);

  const std::vector<EntityMatch> matches = match_entities(base, tokenize("two big bare"));
  ASSERT_EQ(matches.size(), 2u);
  EXPECT_EQ(matches[0].refs, (std::vector<EntityRef>{{0, 129}}));
  EXPECT_EQ(matches[1].refs, (std::vector<EntityRef>{{0, 0xF0000000u}}));
}

TEST_F(EntityMatchingTest, EntityNamesReadAsText) {
  const KnowledgeBase base = load({module_description("names", {"caf\xe9", "plain"})});
  const ModuleFile& module = *base.modules.at(0);
  EXPECT_EQ(read_entity_name(module, 0), "caf\xEF\xBF\xBD");
  EXPECT_EQ(read_entity_name(module, 1), "plain");
  EXPECT_EQ(read_entity_name(module, 2), "");
  EXPECT_EQ(read_entity_name(module, 0xFFFFFFFFu), "");
}

}  // namespace
}  // namespace tolvaran::testing

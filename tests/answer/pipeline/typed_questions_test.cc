// Questions as people type them (contractions, plurals, "what kind of", two-sided questions),
// asked of a small dictionary module built as the WordNet one is: one entity per sense, other
// senses named after their broader term ("bat (club)"), the letters S and T as entities, and a
// long alphabetical run of facts that merely name a broader word ("mammal genus").
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "src/answer/answer_question.h"
#include "src/render/cited_facts.h"
#include "tests/answer/support/knowledge_base_fixture.h"

namespace tolvaran::testing {
namespace {

writer::FactDescription typed_fact(std::string subject, std::string relation, std::string object, std::string statement) {
  return stated_fact(std::move(subject), std::move(relation), std::move(object), std::move(statement), 0);
}

// More facts than one module's search returns, all ahead of "bat" in the alphabet.
constexpr int kMammalGenera = 300;

writer::ModuleDescription dictionary_module() {
  writer::ModuleDescription description = module_description(
      "dictionary", {}, {{"capital of france", "Paris"}, {"tomatoes", "tomato"}, {"hawk (noun)", "hawk (raptor)"}},
      {{"IS_A", {"is a", "is a kind of", "kind of"}},
       {"HAS_KIND", {"has kind", "kinds of"}},
       {"INSTANCE_OF", {"is an instance of"}},
       {"MEMBER_OF", {"is a member of"}},
       {"HAS_MEMBER", {"has member"}},
       {"PART_OF", {"is part of"}},
       {"SIMILAR_TO", {"is similar to", "similar to"}}});
  description.sources = {{"Dictionary", ""}};
  description.facts = {
      typed_fact("S", "IS_A", "letter", "S is a kind of letter."),
      typed_fact("T", "IS_A", "letter", "T is a kind of letter."),
      typed_fact("giraffe", "IS_A", "ruminant", "A giraffe is a kind of ruminant."),
      typed_fact("okapi", "IS_A", "giraffe", "An okapi is a kind of giraffe."),
      typed_fact("Paris", "PART_OF", "France", "Paris is part of France."),
      typed_fact("Saint John's", "INSTANCE_OF", "provincial capital", "Saint John's is an instance of provincial capital."),
      typed_fact("bat", "IS_A", "placental", "A bat is a kind of placental."),
      typed_fact("bat (club)", "IS_A", "club", "A bat is a kind of club."),
      typed_fact("bat (hit)", "IS_A", "hit", "To bat is a way to hit."),
      typed_fact("bats", "SIMILAR_TO", "crazy", "Bats is similar to crazy."),
      typed_fact("placental", "IS_A", "mammal", "A placental is a kind of mammal."),
      typed_fact("mammal", "IS_A", "vertebrate", "A mammal is a kind of vertebrate."),
      typed_fact("rose", "IS_A", "shrub", "A rose is a kind of shrub."),
      typed_fact("cotton rose (flower)", "IS_A", "flower", "A cotton rose is a kind of flower."),
      typed_fact("cotton rose", "MEMBER_OF", "genus Filago", "A cotton rose is a member of a genus Filago."),
      typed_fact("herba impia", "IS_A", "cotton rose", "A herba impia is a kind of cotton rose."),
      typed_fact("tomato", "IS_A", "solanaceous vegetable", "A tomato is a kind of solanaceous vegetable."),
      typed_fact("penguin", "IS_A", "sphenisciform seabird", "A penguin is a kind of sphenisciform seabird."),
      typed_fact("Adelie", "IS_A", "penguin", "Adelie is a kind of penguin."),
      typed_fact("penguin", "HAS_KIND", "rock hopper", "A kind of penguin is a rock hopper."),
      typed_fact("Sinornis", "IS_A", "bird", "Sinornis is a kind of bird."),
      typed_fact("oak", "IS_A", "wood", "An oak is a kind of wood."),
      typed_fact("oak (tree)", "IS_A", "tree", "An oak is a kind of tree."),
      typed_fact("maple", "IS_A", "wood", "A maple is a kind of wood."),
      typed_fact("maple (angiospermous tree)", "IS_A", "angiospermous tree", "A maple is a kind of angiospermous tree."),
      typed_fact("small", "PART_OF", "back", "A small is part of a back."),
      typed_fact("small (bitty)", "SIMILAR_TO", "bitty", "Small is similar to bitty."),
      typed_fact("anagram", "IS_A", "word", "An anagram is a kind of word."),
      typed_fact("another", "SIMILAR_TO", "other", "Another is similar to other."),
      typed_fact("Crocodylus", "HAS_MEMBER", "crocodile", "Crocodylus has a crocodile as a member."),
      typed_fact("crocodile", "IS_A", "crocodilian reptile", "A crocodile is a kind of crocodilian reptile."),
      typed_fact("crocodile bird", "IS_A", "courser", "A crocodile bird is a kind of courser."),
      typed_fact("crocodile tears", "IS_A", "hypocrisy", "A crocodile tears is a kind of hypocrisy."),
      typed_fact("alligator", "IS_A", "leather", "An alligator is a kind of leather."),
      typed_fact("alligator (crocodilian reptile)", "IS_A", "crocodilian reptile",
           "An alligator is a kind of crocodilian reptile."),
      typed_fact("alligator lizard", "IS_A", "anguid lizard", "An alligator lizard is a kind of anguid lizard."),
      typed_fact("poisoning", "HAS_KIND", "caffeinism", "A kind of poisoning is a caffeinism."),
      typed_fact("poisoning", "HAS_KIND", "ergotism", "A kind of poisoning is an ergotism."),
      typed_fact("food poisoning", "IS_A", "illness", "A food poisoning is a kind of illness."),
      typed_fact("food poisoning", "HAS_KIND", "botulism", "A kind of food poisoning is a botulism."),
      typed_fact("natural gas", "IS_A", "fossil fuel", "A natural gas is a kind of fossil fuel."),
      typed_fact("gas", "IS_A", "state of matter", "A gas is a kind of state of matter."),
      typed_fact("seal", "IS_A", "device", "A seal is a kind of device."),
      typed_fact("seal (pinniped)", "IS_A", "pinniped", "A seal is a kind of pinniped."),
      typed_fact("pinniped", "IS_A", "carnivore", "A pinniped is a kind of carnivore."),
      typed_fact("carnivore", "IS_A", "animal", "A carnivore is a kind of animal."),
      typed_fact("seal oil", "IS_A", "animal oil", "A seal oil is a kind of animal oil."),
      typed_fact("koala", "IS_A", "phalanger", "A koala is a kind of phalanger."),
      typed_fact("bear (have)", "IS_A", "have", "To bear is a way to have."),
      typed_fact("carry (bear)", "IS_A", "bear (transport)", "To carry is a way to bear."),
      typed_fact("bear", "IS_A", "carnivore", "A bear is a kind of carnivore."),
      // The word names its verb; the module keeps its noun reading as "hawk (noun)".
      typed_fact("hawk", "IS_A", "sell", "To hawk is a way to sell."),
      typed_fact("hawk (raptor)", "IS_A", "raptor", "A hawk is a kind of raptor."),
  };
  for (int i = 0; i < kMammalGenera; ++i) {
    const std::string genus = fmt::format("Abro{:03}", i);
    description.facts.push_back(typed_fact(genus, "IS_A", "mammal genus", genus + " is a kind of mammal genus."));
  }
  description.index_facts = true;
  return description;
}

class TypedQuestions : public QuestionsTest {
 protected:
  void SetUp() override {
    QuestionsTest::SetUp();
    base_ = load_with_indexes({dictionary_module()});
  }
};

// What an apostrophe leaves ("s", "t") names nothing: the contracted question answers as the
// written-out one, and the letters S and T never appear.
TEST_F(TypedQuestions, ContractionsAnswerAsTheirLongForms) {
  const struct {
    const char* contracted;
    const char* long_form;
  } cases[] = {
      {"What's a giraffe?", "What is a giraffe?"},
      {"What\u2019s a giraffe?", "What is a giraffe?"},
      {"What's the capital of France?", "What is the capital of France?"},
      {"Where's Paris?", "Where is Paris?"},
      {"Isn't a tomato a fruit?", "Is a tomato a fruit?"},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> answer = ask(c.contracted);
    ASSERT_FALSE(answer.empty()) << c.contracted;
    EXPECT_EQ(answer, ask(c.long_form)) << c.contracted;
    EXPECT_FALSE(mentions(answer, "letter")) << c.contracted;
    EXPECT_FALSE(mentions(answer, "Saint John")) << c.contracted;
  }
  auto answer = answer_question(base_, "What's a giraffe?", 10, 5);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->concept_map.center, "giraffe");
  for (const std::string& question : answer->related_questions) EXPECT_FALSE(question.ends_with(" S?")) << question;
}

// A plural question reaches the entity its singular names, and "are X Y" asks what "is a X a
// Y" asks: X's own facts come first, never a run of facts that merely name Y, nor facts about
// another sense of X or a longer name that holds it.
TEST_F(TypedQuestions, PluralQuestionsAskAboutTheirFirstSubject) {
  const struct {
    const char* question;
    const char* first;
  } cases[] = {
      {"Are bats mammals?", "A bat is a kind of placental."},
      {"Is a bat a mammal?", "A bat is a kind of placental."},
      {"Are roses flowers?", "A rose is a kind of shrub."},
      {"Are tomatoes vegetables?", "A tomato is a kind of solanaceous vegetable."},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> answer = ask(c.question);
    ASSERT_FALSE(answer.empty()) << c.question;
    EXPECT_EQ(answer.front(), c.first) << c.question;
    const std::vector<std::string> first_three(answer.begin(), answer.begin() + std::min<std::size_t>(3, answer.size()));
    EXPECT_FALSE(mentions(first_three, "mammal genus")) << c.question;
  }
  // After an opening "do" the first subject is a plural too: "bats" alone is the word for crazy.
  for (const char* question : {"Do bats sleep upside down?", "Don't bats sleep upside down?"}) {
    const std::vector<std::string> answer = ask(question);
    ASSERT_FALSE(answer.empty()) << question;
    EXPECT_EQ(answer.front(), "A bat is a kind of placental.") << question;
    EXPECT_FALSE(mentions(answer, "crazy")) << question;
  }
}

// A name of several words that starts with a word questions use loosely ("food", "natural")
// is asked as a whole, not as its last word.
TEST_F(TypedQuestions, NamesOfSeveralWordsAreAskedWhole) {
  const struct {
    const char* question;
    const char* name;
    const char* never;
  } cases[] = {
      {"What is food poisoning?", "food poisoning", "caffeinism"},
      {"What causes food poisoning?", "food poisoning", "caffeinism"},
      {"What is natural gas?", "natural gas", "state of matter"},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> answer = ask(c.question);
    ASSERT_FALSE(answer.empty()) << c.question;
    EXPECT_NE(answer.front().find(c.name), std::string::npos) << c.question << ": " << answer.front();
    EXPECT_FALSE(mentions(answer, c.never)) << c.question;
  }
}

// Herbs and nutrients as the demo module states them, beside a dictionary that knows the same
// words (magnesium the element, the common cold as a disease).
writer::ModuleDescription typed_herbs_module() {
  writer::ModuleDescription description =
      module_description("herbs", {}, {{"cold", "common cold"}},
                         {{"DECREASES", {"may reduce", "eases"}}, {"TREATS_CONDITION", {"treats", "helps with"}}});
  description.sources = {{"Fact sheet", "https://example.net"}};
  description.facts = {
      typed_fact("magnesium", "TREATS_CONDITION", "insomnia", "Magnesium may help older adults fall asleep sooner."),
      typed_fact("zinc", "DECREASES", "common cold", "Zinc lozenges taken early may shorten a cold."),
      typed_fact("vitamin C", "DECREASES", "common cold", "Regular vitamin C may shorten a common cold by a day or so."),
  };
  description.index_facts = true;
  return description;
}

writer::ModuleDescription word_senses_module() {
  writer::ModuleDescription description = module_description(
      "senses", {}, {}, {{"IS_A", {"is a", "is a kind of"}}, {"HAS_KIND", {"kinds of"}}, {"HAS_PART", {"has part"}},
                         {"SUBSTANCE_OF", {"is a substance in"}}});
  description.sources = {{"Dictionary", ""}};
  description.facts = {
      typed_fact("common cold", "IS_A", "respiratory disease", "A cold is a kind of respiratory disease."),
      typed_fact("common cold", "IS_A", "communicable disease", "A cold is a kind of communicable disease."),
      typed_fact("common cold", "HAS_PART", "rhinorrhea", "A cold has a rhinorrhea as a part."),
      typed_fact("sleep", "HAS_KIND", "nap", "A kind of sleep is a nap."),
      typed_fact("physical condition", "HAS_KIND", "sleep", "A kind of physical condition is a sleep."),
  };
  for (const char* rock : {"carnallite", "dolomite", "magnesite", "olivine", "periclase", "spinel"}) {
    description.facts.push_back(
        typed_fact("magnesium", "SUBSTANCE_OF", rock, fmt::format("A magnesium is a substance in a {}.", rock)));
  }
  description.index_facts = true;
  return description;
}

class HerbQuestions : public TypedQuestions {
 protected:
  void SetUp() override {
    KnowledgeBaseTest::SetUp();
    base_ = load_with_indexes({word_senses_module(), typed_herbs_module()});
  }
};

// A fact that joins the subject and what is asked of it ("sleep", here "asleep") comes before
// what either one is; a question that asks what to take for a condition gets its remedies first.
TEST_F(HerbQuestions, DirectStatementsComeBeforeWhatTheSubjectsAre) {
  EXPECT_EQ(ask("Can magnesium help me sleep better?").front(), "Magnesium may help older adults fall asleep sooner.");
  for (const char* question : {"I have a cold, what should I take?", "What should I take for a cold?"}) {
    const std::vector<std::string> answer = ask(question);
    ASSERT_GE(answer.size(), 2u) << question;
    for (const std::string& statement : std::vector<std::string>(answer.begin(), answer.begin() + 2))
      EXPECT_TRUE(statement.find("may shorten") != std::string::npos) << question << ": " << statement;
  }
}

std::vector<std::string> first(const std::vector<std::string>& answer, std::size_t count) {
  return {answer.begin(), answer.begin() + static_cast<std::ptrdiff_t>(std::min(count, answer.size()))};
}

// "What kind of X is a Y?" asks what Y is: Y's broader term leads, the one near X where Y has
// several senses; "what is a kind of Y" still lists kinds of Y.
TEST_F(TypedQuestions, WhatKindOfAsksWhatItsLastSubjectIs) {
  const struct {
    const char* question;
    const char* first;
  } cases[] = {
      {"What kind of bird is a penguin?", "A penguin is a kind of sphenisciform seabird."},
      {"what kind of tree is an oak", "An oak is a kind of tree."},
      {"What kind of tree is a maple?", "A maple is a kind of angiospermous tree."},
      {"What is a kind of penguin?", "Adelie is a kind of penguin."},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> answer = ask(c.question);
    ASSERT_FALSE(answer.empty()) << c.question;
    EXPECT_EQ(answer.front(), c.first) << c.question;
  }
  EXPECT_FALSE(mentions(first(ask("What kind of bird is a penguin?"), 3), "Sinornis"));
}

// A copular question asks about things, not doings: another sense of the word asked ("To bear
// is a way to have") never comes before what the word names. The kind it names picks the sense
// whose broader terms reach that kind: the seal that is a pinniped, a carnivore, an animal.
TEST_F(TypedQuestions, CopularQuestionsTakeTheSenseThatFits) {
  const std::vector<std::string> koala = first(ask("is a koala a bear"), 2);
  EXPECT_EQ(koala, (std::vector<std::string>{"A koala is a kind of phalanger.", "A bear is a kind of carnivore."}));
  for (const char* question : {"What kind of animal is a seal?", "is a seal an animal"}) {
    const std::vector<std::string> answer = ask(question);
    ASSERT_FALSE(answer.empty()) << question;
    EXPECT_EQ(answer.front(), "A seal is a kind of pinniped.") << question;
  }
  // With no sense that reaches the kind, the word's own sense still leads, unless the module
  // keeps a noun reading for a word whose own sense is no thing.
  EXPECT_EQ(first(ask("Is a seal a vegetable?"), 1), (std::vector<std::string>{"A seal is a kind of device."}));
  EXPECT_EQ(first(ask("is a hawk a mammal"), 1), (std::vector<std::string>{"A hawk is a kind of raptor."}));
}

// A word asked about leads with its own facts, though far more facts merely hold it ("Abro000 is
// a kind of mammal genus", more than the search returns): "A mammal is a kind of vertebrate".
TEST_F(TypedQuestions, TheAskedWordsOwnFactsLeadThoughOthersHoldIt) {
  for (const char* question : {"what is a mammal", "mammal"}) {
    EXPECT_EQ(first(ask(question), 1), (std::vector<std::string>{"A mammal is a kind of vertebrate."})) << question;
  }
}

// An article, a plural or a copula reads a word as a noun: where the word names its verb and the
// module keeps its noun reading apart, the noun's facts lead, also when the hawk is the second
// subject; the bare word still asks about what it names.
TEST_F(TypedQuestions, AWordReadAsANounTakesItsNounReading) {
  for (const char* question : {"what is a hawk", "are hawks dangerous", "is a sparrow a hawk", "the hawk"}) {
    EXPECT_EQ(first(ask(question), 1), (std::vector<std::string>{"A hawk is a kind of raptor."})) << question;
  }
  EXPECT_EQ(first(ask("what does hawk mean"), 1), (std::vector<std::string>{"To hawk is a way to sell."}));
}

// "Another word for X" asks what X is similar to, and so does "another way to say X"; "another",
// "word", "way" and "say" name nothing.
TEST_F(TypedQuestions, AnotherWordForAsksForWhatItIsSimilarTo) {
  for (const char* question : {"What's another word for small?", "other words for small", "synonym of small",
                               "What is a synonym for small?", "another way to say small",
                               "other ways of saying small"}) {
    const std::vector<std::string> answer = ask(question);
    ASSERT_FALSE(answer.empty()) << question;
    EXPECT_EQ(answer.front(), "Small is similar to bitty.") << question;
    EXPECT_FALSE(mentions(answer, "word")) << question;
    EXPECT_FALSE(mentions(answer, "Another")) << question;
    EXPECT_FALSE(mentions(answer, "say")) << question;
  }
}

// A dictionary whose synonyms are facts joining a sense to itself, as the WordNet module writes
// them: "another word for" names their relation.
writer::ModuleDescription other_words_module() {
  writer::ModuleDescription description = module_description(
      "other-words", {}, {{"mount everest", "Everest"}, {"ubiquitous", "omnipresent"}},
      {{"EQUIVALENT_TO", {"is another word for", "another word for", "synonym of", "synonym for"}},
       {"SIMILAR_TO", {"is similar to", "similar to"}},
       {"PART_OF", {"is part of"}}});
  description.sources = {{"Dictionary", ""}};
  description.facts = {
      typed_fact("small", "EQUIVALENT_TO", "small", "Small is another word for little."),
      typed_fact("little", "EQUIVALENT_TO", "little", "Little is another word for small."),
      typed_fact("small letter", "EQUIVALENT_TO", "small letter", "Small letter is another word for lowercase."),
      typed_fact("small", "SIMILAR_TO", "bitty", "Small is similar to bitty."),
      typed_fact("Everest", "EQUIVALENT_TO", "Everest", "Everest is another word for Mount Everest."),
      typed_fact("Everest", "PART_OF", "Nepal", "Everest is part of Nepal."),
      typed_fact("Everest", "PART_OF", "Himalayas", "Everest is part of Himalayas."),
      typed_fact("omnipresent", "EQUIVALENT_TO", "omnipresent", "Omnipresent is another word for ubiquitous."),
      typed_fact("omnipresent", "SIMILAR_TO", "present", "Ubiquitous is similar to present."),
  };
  description.index_facts = true;
  return description;
}

// Asked for another word, the other words for it lead (the sense it names first, and a pair of
// words that two senses share once), then what it is similar to; a fact whose words merely hold
// it ("small letter") is none. Asked anything else, no such fact answers: "Mount Everest"
// reaches Everest's own facts.
TEST_F(TypedQuestions, OtherWordsAnswerOnlyTheQuestionThatAsksForThem) {
  const KnowledgeBase base = load_with_indexes({other_words_module()});
  const auto ask_of = [&base](std::string_view question) {
    return statements(retrieve_question_facts(base, question, 10));
  };
  for (const char* question : {"What's another word for small?", "synonym of small", "a different way to say small"}) {
    const std::vector<std::string> answer = ask_of(question);
    EXPECT_EQ(answer, (std::vector<std::string>{"Small is another word for little.", "Small is similar to bitty."}))
        << question;
  }
  const std::vector<std::string> place = ask_of("Where is Mount Everest?");
  EXPECT_TRUE(mentions(place, "Everest is part of Nepal.")) << fmt::format("{}", fmt::join(place, " | "));
  EXPECT_FALSE(mentions(place, "another word")) << fmt::format("{}", fmt::join(place, " | "));
  EXPECT_FALSE(mentions(ask_of("What is small?"), "another word"));
  // Asked what a word means, its sense's other words answer too, after its other facts.
  for (const char* question : {"What does ubiquitous mean?", "define ubiquitous", "meaning of ubiquitous"}) {
    EXPECT_EQ(ask_of(question), (std::vector<std::string>{"Ubiquitous is similar to present.",
                                                          "Omnipresent is another word for ubiquitous."}))
        << question;
  }

  auto answer = answer_question(base, "What's another word for small?", 10, 5);
  ASSERT_TRUE(answer.has_value());
  for (const ConceptBranch& branch : answer->concept_map.branches)
    for (const ConceptLeaf& link : branch.links) EXPECT_NE(link.object, branch.entity) << branch.entity;
}

// The fact, counted as used `evidence` times: how often the module's uses name its sense.
writer::FactDescription with_evidence(writer::FactDescription fact, std::uint8_t evidence) {
  fact.evidence = evidence;
  return fact;
}

// A dictionary whose evidence counts tell how often each sense is used, as the WordNet module
// writes them: "smart" the clever far more than "smart" the ache, "brave" the bold than "the
// brave" (people); "tributary" filed under the stream "feeder (branch)".
writer::ModuleDescription used_senses_module() {
  writer::ModuleDescription description = module_description(
      "used-senses", {}, {{"tributary", "feeder (branch)"}},
      {{"EQUIVALENT_TO", {"is another word for", "another word for", "synonym of", "synonym for"}},
       {"SIMILAR_TO", {"is similar to", "similar to"}},
       {"ANTONYM_OF", {"is the opposite of", "opposite of"}},
       {"IS_A", {"is a", "is a kind of", "kind of"}},
       {"HAS_KIND", {"has kind", "kinds of", "types of"}},
       {"RELATED_IN_FORM", {"is related in form to", "related in form to"}}});
  description.sources = {{"Dictionary", ""}};
  description.facts = {
      with_evidence(typed_fact("ache", "EQUIVALENT_TO", "ache", "Ache is another word for smart."), 1),
      with_evidence(typed_fact("fresh", "EQUIVALENT_TO", "fresh", "Fresh is another word for smart."), 2),
      with_evidence(typed_fact("bright", "EQUIVALENT_TO", "bright", "Bright is another word for smart."), 3),
      with_evidence(typed_fact("smart", "SIMILAR_TO", "astute", "Smart is similar to astute."), 9),
      with_evidence(typed_fact("brave", "ANTONYM_OF", "cowardly", "Brave is the opposite of cowardly."), 12),
      with_evidence(typed_fact("brave", "SIMILAR_TO", "valiant", "Brave is similar to valiant."), 12),
      with_evidence(typed_fact("timid", "ANTONYM_OF", "brave (people)", "Timid is the opposite of brave."), 2),
      with_evidence(typed_fact("colorless", "ANTONYM_OF", "colorful (brave)", "Colourless is the opposite of colourful."), 1),
      with_evidence(typed_fact("feeder (branch)", "IS_A", "branch", "A feeder is a kind of branch."), 1),
      with_evidence(typed_fact("tributary (secondary)", "SIMILAR_TO", "secondary", "Tributary is similar to secondary."), 1),
      with_evidence(typed_fact("crocodile", "IS_A", "crocodilian reptile", "A crocodile is a kind of crocodilian reptile."), 2),
      with_evidence(typed_fact("hypocrisy", "HAS_KIND", "crocodile tears", "A kind of hypocrisy is crocodile tears."), 30),
      with_evidence(typed_fact("ephemeral", "RELATED_IN_FORM", "fugaciousness",
                "The adjective fugacious is related in form to the noun fugaciousness."), 2),
      with_evidence(typed_fact("ephemeral", "EQUIVALENT_TO", "ephemeral", "Ephemeral is another word for fugacious."), 2),
      with_evidence(typed_fact("ephemeral", "SIMILAR_TO", "impermanent", "Ephemeral is similar to impermanent."), 2),
  };
  description.index_facts = true;
  return description;
}

// A dictionary question's facts come in the order its senses are used: what the most used
// sense is similar to before the other words of rarer senses, though only those hold the words
// "another word"; a rarer sense's opposite before what the word is similar to, and a fact that
// speaks of another word ("colourful", which "brave" only qualifies; "crocodile tears" beside the
// one sense of "crocodile") after the word's own. A
// word filed under a sense of another name answers in that sense. A sense's word forms that leave
// out the asked word ("fugacious" for "ephemeral") come after the word's own facts.
TEST_F(TypedQuestions, DictionaryFactsComeInTheOrderOfUse) {
  const KnowledgeBase base = load_with_indexes({used_senses_module()});
  const auto ask_of = [&base](std::string_view question) {
    return statements(retrieve_question_facts(base, question, 10));
  };
  EXPECT_EQ(ask_of("whats another word for smart"),
            (std::vector<std::string>{"Smart is similar to astute.", "Bright is another word for smart.",
                                      "Fresh is another word for smart.", "Ache is another word for smart."}));
  EXPECT_EQ(ask_of("opposite of brave"),
            (std::vector<std::string>{"Brave is the opposite of cowardly.", "Timid is the opposite of brave.",
                                      "Brave is similar to valiant.", "Colourless is the opposite of colourful."}));
  const std::vector<std::string> crocodile = ask_of("types of crocodile");
  ASSERT_FALSE(crocodile.empty());
  EXPECT_EQ(crocodile.back(), "A kind of hypocrisy is crocodile tears.") << fmt::format("{}", fmt::join(crocodile, " | "));
  const std::vector<std::string> tributary = ask_of("what's a tributary");
  ASSERT_FALSE(tributary.empty());
  EXPECT_EQ(tributary.front(), "A feeder is a kind of branch.") << fmt::format("{}", fmt::join(tributary, " | "));
  const std::vector<std::string> meaning = ask_of("meaning of ephemeral");
  ASSERT_FALSE(meaning.empty());
  EXPECT_EQ(meaning.back(), "The adjective fugacious is related in form to the noun fugaciousness.")
      << fmt::format("{}", fmt::join(meaning, " | "));
}

// "kinds of tea", "parts of a car": the phrase after the relation words holds what is asked, so
// the facts whose subject it is lead, not those that name it as a kind or a part of another; a
// kind named by its kind's name ("herb tea") is one of them, not an echo of it.
TEST_F(TypedQuestions, KindsAndPartsOfAThingAreItsOwn) {
  writer::ModuleDescription description = module_description(
      "holders", {}, {},
      {{"IS_A", {"is a", "is a kind of", "kind of", "is a type of"}},
       {"HAS_KIND", {"has kind", "kinds of", "types of"}},
       {"PART_OF", {"is part of", "part of"}},
       {"HAS_PART", {"has part", "parts of"}}});
  description.sources = {{"Dictionary", ""}};
  description.facts = {
      with_evidence(typed_fact("meal", "HAS_KIND", "tea", "A kind of meal is tea."), 3),
      with_evidence(typed_fact("shrub", "HAS_KIND", "tea", "A kind of shrub is tea."), 3),
      with_evidence(typed_fact("tea", "HAS_KIND", "cuppa", "A kind of tea is a cuppa."), 1),
      with_evidence(typed_fact("tea", "HAS_KIND", "herb tea", "A kind of tea is herb tea."), 1),
      with_evidence(typed_fact("car", "PART_OF", "train", "A car is part of a train."), 3),
      with_evidence(typed_fact("car", "HAS_PART", "bumper", "A car has a bumper as a part."), 1),
  };
  description.index_facts = true;
  const KnowledgeBase base = load_with_indexes({description});
  const auto first_of = [&base](std::string_view question, std::size_t n = 1) {
    std::vector<std::string> facts = statements(retrieve_question_facts(base, question, 10));
    facts.resize(std::min(facts.size(), n));
    std::sort(facts.begin(), facts.end());
    return fmt::format("{}", fmt::join(facts, " | "));
  };
  EXPECT_EQ(first_of("kinds of tea", 2), "A kind of tea is a cuppa. | A kind of tea is herb tea.");
  EXPECT_EQ(first_of("what types of tea are there", 2), "A kind of tea is a cuppa. | A kind of tea is herb tea.");
  EXPECT_EQ(first_of("parts of a car"), "A car has a bumper as a part.");
  EXPECT_EQ(first_of("what is a car part of"), "A car is part of a train.");
}

// "is rome the capital of italy" asks what Rome is: the class it is an instance of answers as
// its kind would, before a kind of another sense of the name.
TEST_F(TypedQuestions, ACopularQuestionIsAnsweredByTheClassOfAnInstance) {
  writer::ModuleDescription description = module_description(
      "instances", {}, {{"rome", "Rome"}, {"italy", "Italy"}},
      {{"IS_A", {"is a", "is a kind of"}},
       {"HAS_KIND", {"has kind"}},
       {"INSTANCE_OF", {"is an instance of"}},
       {"PART_OF", {"is part of"}}});
  description.sources = {{"Dictionary", ""}};
  description.facts = {
      with_evidence(typed_fact("Rome (church)", "IS_A", "leadership", "Rome is a kind of leadership."), 3),
      with_evidence(typed_fact("Rome", "INSTANCE_OF", "national capital", "Rome is an instance of a national capital."), 1),
      with_evidence(typed_fact("Rome", "PART_OF", "Italy", "Rome is part of Italy."), 1),
      with_evidence(typed_fact("capital", "HAS_KIND", "national capital", "A kind of capital is a national capital."), 20),
  };
  description.index_facts = true;
  const KnowledgeBase base = load_with_indexes({description});
  const std::vector<std::string> facts = statements(retrieve_question_facts(base, "is rome the capital of italy", 10));
  ASSERT_FALSE(facts.empty());
  EXPECT_EQ(facts.front(), "Rome is an instance of a national capital.") << fmt::format("{}", fmt::join(facts, " | "));
}

// A capital with its country and, with far more evidence, the facts of countries in general
// and of a part of a country, as the WordNet module holds them.
writer::ModuleDescription capitals_module() {
  writer::ModuleDescription description = module_description(
      "capitals", {}, {{"canberra", "Canberra"}, {"australia", "Australia"}},
      {{"INSTANCE_OF", {"is an instance of"}},
       {"HAS_INSTANCE", {"has instance"}},
       {"HAS_KIND", {"has kind", "kinds of"}},
       {"HAS_PART", {"has part"}},
       {"PART_OF", {"is part of"}}});
  description.sources = {{"Dictionary", ""}};
  description.facts = {
      with_evidence(typed_fact("Canberra", "INSTANCE_OF", "national capital", "Canberra is an instance of a national capital."), 1),
      with_evidence(typed_fact("Australia", "HAS_PART", "Canberra", "Australia has Canberra as a part."), 4),
      with_evidence(typed_fact("Canberra", "PART_OF", "Australia", "Canberra is part of Australia."), 1),
      with_evidence(typed_fact("Australia", "INSTANCE_OF", "country", "Australia is an instance of a country."), 4),
      with_evidence(typed_fact("capital", "HAS_KIND", "national capital", "A kind of capital is a national capital."), 20),
      with_evidence(typed_fact("country", "HAS_KIND", "fatherland", "A kind of country is a fatherland."), 37),
      with_evidence(typed_fact("country", "HAS_INSTANCE", "Cuba", "An instance of a country is Cuba."), 37),
      with_evidence(typed_fact("England", "HAS_PART", "West Country", "England has West Country as a part."), 40),
  };
  description.index_facts = true;
  return description;
}

// "Which country" asks for a country: the fact that joins Canberra to one leads, as the answer
// shows its facts (their evidence added), before what is said of countries in general.
TEST_F(TypedQuestions, WhichKindAsksForAThingOfThatKind) {
  const KnowledgeBase base = load_with_indexes({capitals_module()});
  for (const char* question : {"canberra is the capital of which country", "which country is canberra the capital of"}) {
    const auto answer = answer_question(base, question, 10, 0);
    ASSERT_TRUE(answer.has_value()) << question;
    const std::vector<CitedFact> cited = group_cited_facts(answer->supporting_facts);
    std::vector<std::string> shown;
    for (const CitedFact& fact : cited) shown.push_back(fact.statement);
    EXPECT_TRUE(mentions(first(shown, 2), "Australia")) << question << ": " << fmt::format("{}", fmt::join(shown, " | "));
  }
}

// Both sides of a comparison lead, each in the sense that joins it to the other (the alligator
// that is a crocodilian reptile, not the leather).
TEST_F(TypedQuestions, TwoSidedQuestionsLeadWithBothSidesInTheirMainSenses) {
  for (const char* question : {"What is the difference between a crocodile and an alligator?",
                               "alligator vs crocodile", "How do alligators differ from crocodiles?"}) {
    const std::vector<std::string> lead = first(ask(question), 2);
    ASSERT_EQ(lead.size(), 2u) << question;
    EXPECT_TRUE(mentions(lead, "A crocodile is a kind of crocodilian reptile.")) << question;
    EXPECT_TRUE(mentions(lead, "An alligator is a kind of crocodilian reptile.")) << question;
  }
}

}  // namespace
}  // namespace tolvaran::testing

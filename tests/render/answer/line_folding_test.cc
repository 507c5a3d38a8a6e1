/*
 * Folds short lists of cited facts and compares every finished line, its text and its fact
 * positions together, with an exact expectation. The facts go in order into a shared vector of
 * builders, where each joins a line already there or opens a new one; the builders are then
 * finished in the order they were opened. A line grows in one direction, by objects or by
 * subjects, and the cases fix which facts may join and which must stay apart.
 */
#include "src/render/line_folding.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace tolvaran {
namespace {

// Holds the three texts that a case sets on a fact; its other fields keep their defaults, so no
// expectation here depends on them.
struct Said {
  std::string statement, subject, object;
};

// The index p doubles as the position recorded in the line, so the number lists in the
// expectations are zero-based indexes into said. Facts must go in one by one and in order, because
// what a fact may join depends on the lines left by those before it.
std::vector<LayoutLine> fold_all(const std::vector<Said>& said) {
  std::vector<LineBuilder> builders;
  for (std::size_t p = 0; p < said.size(); ++p) {
    CitedFact fact;
    fact.statement = said[p].statement;
    fact.subject = said[p].subject;
    fact.object = said[p].object;
    fold_fact_into_lines(builders, fact, p);
  }
  std::vector<LayoutLine> lines;
  // finish_line gets each builder by move, so the builders are spent after this loop.
  for (LineBuilder& b : builders) lines.push_back(finish_line(std::move(b)));
  return lines;
}

TEST(LineFolding, FoldsByLastOrFirstWords) {
  struct Case {
    std::string_view label;
    std::vector<Said> said;
    std::vector<LayoutLine> lines;
  };
  // In the first case "iron" and "calcium" follow the same words "Spinach contains" and share a
  // line; the second "iron" is already listed and adds just position 2, giving {0, 1, 2}. With
  // seven objects the first six fill a line and vitamin K, position 6, opens another. A statement
  // that stays alone is still tidied: "Kale iron" comes out as "Kale iron."
  const Case cases[] = {
      {"objects; a repeated object adds only its position",
       {{"Spinach contains iron.", "Spinach", "iron"},
        {"Spinach contains calcium.", "Spinach", "calcium"},
        {"Spinach contains iron", "Spinach", "iron"}},
       {{"Spinach contains iron and calcium.", {0, 1, 2}}}},
      {"three objects: no comma before and",
       {{"Spinach contains iron.", "Spinach", "iron"},
        {"Spinach contains calcium.", "Spinach", "calcium"},
        {"Spinach contains magnesium.", "Spinach", "magnesium"}},
       {{"Spinach contains iron, calcium and magnesium.", {0, 1, 2}}}},
      {"at most six objects to a line",
       {{"Spinach contains iron", "Spinach", "iron"},
        {"Spinach contains calcium", "Spinach", "calcium"},
        {"Spinach contains magnesium", "Spinach", "magnesium"},
        {"Spinach contains zinc", "Spinach", "zinc"},
        {"Spinach contains potassium", "Spinach", "potassium"},
        {"Spinach contains folate", "Spinach", "folate"},
        {"Spinach contains vitamin K", "Spinach", "vitamin K"}},
       {{"Spinach contains iron, calcium, magnesium, zinc, potassium and folate.", {0, 1, 2, 3, 4, 5}},
        {"Spinach contains vitamin K.", {6}}}},
      {"subjects before a verb that fits a plural",
       {{"Oranges contain vitamin C.", "Oranges", "vitamin C"},
        {"Lemons contain vitamin C.", "Lemons", "vitamin C"}},
       {{"Oranges and lemons contain vitamin C.", {0, 1}}}},
      {"\"is\" after the subject and different prefixes: no fold",
       {{"Iron is needed for blood.", "Iron", "blood"}, {"Zinc is needed for blood.", "Zinc", "blood"}},
       {{"Iron is needed for blood.", {0}}, {"Zinc is needed for blood.", {1}}}},
      {"names keep their case after the first subject",
       {{"Iron can support immunity", "Iron", "immunity"},
        {"Zinc can support immunity", "Zinc", "immunity"},
        {"Vitamin C can support immunity", "Vitamin C", "immunity"},
        {"DHA can support immunity", "DHA", "immunity"},
        {"Omega-3 can support immunity", "Omega-3", "immunity"},
        {"Ärzte can support immunity", "Ärzte", "immunity"}},
       {{"Iron, zinc, Vitamin C, DHA, Omega-3 and ärzte can support immunity.", {0, 1, 2, 3, 4, 5}}}},
      {"objects naming several things never fold",
       {{"Kale contains folate.", "Kale", "folate"},
        {"Kale contains iron and zinc.", "Kale", "iron and zinc"},
        {"Kale contains iron, zinc.", "Kale", "iron, zinc"}},
       {{"Kale contains folate.", {0}}, {"Kale contains iron and zinc.", {1}}, {"Kale contains iron, zinc.", {2}}}},
      {"a one-word prefix takes no objects",
       {{"Kale iron", "Kale", "iron"}, {"Kale calcium", "Kale", "calcium"}},
       {{"Kale iron.", {0}}, {"Kale calcium.", {1}}}},
      {"statements that neither begin with the subject nor end with the object",
       {{"In spinach, iron is plentiful", "spinach", "iron"}, {"In spinach, iron is plentiful", "spinach", "iron"}},
       {{"In spinach, iron is plentiful.", {0}}, {"In spinach, iron is plentiful.", {1}}}},
      {"tests ignore case; the line keeps the first prefix as written",
       {{"  Spinach CONTAINS iron !", " Spinach ", " iron "}, {"spinach contains calcium", "spinach", "calcium"}},
       {{"Spinach CONTAINS iron and calcium.", {0, 1}}}},
      {"a line with two objects refuses subjects",
       {{"Kale can supply iron", "Kale", "iron"},
        {"Kale can supply zinc", "Kale", "zinc"},
        {"Chard can supply iron", "Chard", "iron"}},
       {{"Kale can supply iron and zinc.", {0, 1}}, {"Chard can supply iron.", {2}}}},
      {"a line with two subjects refuses objects",
       {{"Oranges contain vitamin C", "Oranges", "vitamin C"},
        {"Lemons contain vitamin C", "Lemons", "vitamin C"},
        {"Oranges contain folate", "Oranges", "folate"}},
       {{"Oranges and lemons contain vitamin C.", {0, 1}}, {"Oranges contain folate.", {2}}}},
  };
  for (const Case& c : cases) EXPECT_EQ(fold_all(c.said), c.lines) << c.label;
}

// Two senses of one word read alike but are different things: a list of objects is drawn only
// for one subject entity, and a list of subjects only for one object entity.
TEST(LineFolding, ListsOnlyForTheSameEntity) {
  // All three statements begin "A peanut is a kind of", yet fact 0 stays alone because its subject
  // is "peanut (edible nut)". Facts 1 and 2 fold, since "peanut" and "Peanut" differ in case
  // alone.
  EXPECT_EQ(fold_all({{"A peanut is a kind of edible nut.", "peanut (edible nut)", "edible nut"},
                      {"A peanut is a kind of legume.", "peanut", "legume"},
                      {"A peanut is a kind of pod.", "Peanut", "pod"}}),
            (std::vector<LayoutLine>{{"A peanut is a kind of edible nut.", {0}},
                                     {"A peanut is a kind of legume and pod.", {1, 2}}}));
  // The mirror case for subjects: each statement ends in "can be cold", but the object of fact 0
  // is "cold (emotion)", so Emotionality is kept out of the list that Temperature and weather
  // form.
  EXPECT_EQ(fold_all({{"Emotionality can be cold.", "emotionality", "cold (emotion)"},
                      {"Temperature can be cold.", "temperature", "cold"},
                      {"Weather can be cold.", "weather", "cold"}}),
            (std::vector<LayoutLine>{{"Emotionality can be cold.", {0}},
                                     {"Temperature and weather can be cold.", {1, 2}}}));
}

}  // namespace
}  // namespace tolvaran

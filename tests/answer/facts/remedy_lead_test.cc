#include "src/answer/selection/remedy_lead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/render/cited_facts.h"

namespace tolvaran {
namespace {

SupportingFact fact(std::string statement, std::string relation, float score, std::uint32_t evidence) {
  SupportingFact f;
  f.subject = statement.substr(0, statement.find(' '));
  f.statement = std::move(statement);
  f.relation = std::move(relation);
  f.object = "anxiety";
  f.source = "a source";
  f.score = score;
  f.evidence = evidence;
  return f;
}

std::string first_cited(const std::vector<SupportingFact>& facts) {
  const std::vector<CitedFact> cited = group_cited_facts(facts);
  return cited.empty() ? std::string() : cited.front().statement;
}

// The page orders statements by score and evidence together, so a dictionary's much-cited kind of
// the trouble would go before the remedy that scored best; marked as the lead, the remedy stays first.
TEST(RemedyLead, ARemedyAmongTheFirstFactsLeadsWhatThePageShows) {
  std::vector<SupportingFact> facts = {
      fact("A kind of anxiety is panic.", "HAS_KIND", 2.86f, 21),
      fact("Chamomile extract may reduce mild anxiety.", "DECREASES", 2.80f, 1),
      fact("Anxiety is a kind of emotion.", "IS_A", 2.79f, 21),
  };
  EXPECT_EQ(first_cited(facts), "A kind of anxiety is panic.");
  lead_with_remedy(facts, 3);
  EXPECT_EQ(facts.front().statement, "Chamomile extract may reduce mild anxiety.");
  EXPECT_EQ(first_cited(facts), "Chamomile extract may reduce mild anxiety.");
}

// Only what does good leads: not harm, not evidence of no effect, and nothing past the first facts.
TEST(RemedyLead, NoOtherFactIsMadeTheLead) {
  const struct {
    const char* relation;
    std::size_t within;
  } cases[] = {{"CAUSES", 3}, {"NO_EFFECT_ON", 3}, {"DECREASES", 1}};
  for (const auto& c : cases) {
    std::vector<SupportingFact> facts = {
        fact("A kind of anxiety is panic.", "HAS_KIND", 2.86f, 21),
        fact("Caffeine is said to act on anxiety.", c.relation, 2.80f, 1),
    };
    lead_with_remedy(facts, c.within);
    EXPECT_EQ(facts.front().statement, "A kind of anxiety is panic.") << c.relation << " within " << c.within;
    EXPECT_FALSE(facts[1].leads) << c.relation;
  }
}

}  // namespace
}  // namespace tolvaran

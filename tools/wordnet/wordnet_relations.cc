/*
 * Maps a pointer symbol and a part of speech to a relation name and statement templates, and lists
 * the relations with the phrases that express them. Two constant tables hold the data: kRelations,
 * handed out whole by relations(), and kRules, scanned by pointer_rule(). They are joined by the
 * relation name as plain text, which the compiler doesn't check, so a name changed in one table
 * must be changed in the other. Nothing here is modified at run time, and neither function needs
 * the other called first.
 */
#include "tools/wordnet/wordnet_relations.h"

#include <array>

namespace tolvaran::wordnet {
namespace {

using Phrases = std::span<const std::string_view>;

// Nouns and verbs share this list because both "@" rules write IS_A; "is a way to" matches the
// verb statement, "To run is a way to move."
constexpr std::array<std::string_view, 5> kIsA = {"is a", "is a kind of", "kind of", "is a type of", "is a way to"};
constexpr std::array<std::string_view, 3> kInstanceOf = {"is an instance of", "is an example of", "instance of"};
constexpr std::array<std::string_view, 4> kHasKind = {"has kind", "kinds of", "types of", "includes"};
constexpr std::array<std::string_view, 3> kHasInstance = {"has instance", "instances of", "examples of"};
constexpr std::array<std::string_view, 3> kMemberOf = {"is a member of", "member of", "belongs to"};
constexpr std::array<std::string_view, 3> kHasMember = {"has member", "members of", "has as a member"};
constexpr std::array<std::string_view, 3> kSubstanceOf = {"is a substance in", "is found in", "is an ingredient of"};
constexpr std::array<std::string_view, 3> kContains = {"contains", "is made of", "is made from"};
constexpr std::array<std::string_view, 2> kPartOf = {"is part of", "part of"};
constexpr std::array<std::string_view, 4> kHasPart = {"has part", "has", "parts of", "consists of"};
// "=" feeds both this list and kValueOf: a noun subject gets HAS_VALUE, any other part of speech
// gets VALUE_OF, so the two lists word opposite directions of one symbol.
constexpr std::array<std::string_view, 2> kHasValue = {"can be", "has the value"};
constexpr std::array<std::string_view, 2> kValueOf = {"is a value of", "describes"};
constexpr std::array<std::string_view, 4> kAntonymPhrases = {"is the opposite of", "opposite of", "antonym of",
                                                            "antonym for"};
// The "derived from" phrases belong here because the adverb rule for the backslash symbol also
// writes RELATED_IN_FORM, as in "The adverb quickly is derived from the adjective quick."
constexpr std::array<std::string_view, 4> kRelatedInFormPhrases = {"is related in form to", "related in form to",
                                                            "is derived from", "derived from"};
constexpr std::array<std::string_view, 3> kPertainsTo = {"pertains to", "relating to", "relates to"};
constexpr std::array<std::string_view, 3> kEntails = {"entails", "involves", "implies"};
constexpr std::array<std::string_view, 3> kCauses = {"causes", "leads to", "results in"};
constexpr std::array<std::string_view, 2> kAlsoSee = {"see also", "is related to"};
constexpr std::array<std::string_view, 4> kSynonymOf = {"is another word for", "another word for", "synonym of",
                                                        "synonym for"};
// Serves two symbols, "$" and "&", whose rules give the same relation and statement.
constexpr std::array<std::string_view, 3> kSimilarTo = {"is similar to", "similar to", "is like"};
constexpr std::array<std::string_view, 2> kParticipleOf = {"is the participle of", "participle of"};
constexpr std::array<std::string_view, 2> kInTopic = {"is a term in", "in the field of"};
constexpr std::array<std::string_view, 2> kTopicHasTerm = {"has the term", "terms of"};
constexpr std::array<std::string_view, 2> kInRegion = {"is used in", "used in the region"};
constexpr std::array<std::string_view, 1> kRegionHasTerm = {"has the regional term"};
constexpr std::array<std::string_view, 2> kInUsage = {"is classed as", "is a usage of"};
constexpr std::array<std::string_view, 1> kUsageHasTerm = {"includes the usage"};

// The order here is the order relations() reports. Each entry holds a span over one of the phrase
// arrays above, not a copy, so those arrays must keep static storage. The size is written out:
// raise it with each new row, since too small a number fails to compile and too large a one leaves
// a nameless relation at the end.
constexpr std::array<RelationInfo, 27> kRelations = {{
    {"IS_A", Phrases(kIsA)},
    {"INSTANCE_OF", Phrases(kInstanceOf)},
    {"HAS_KIND", Phrases(kHasKind)},
    {"HAS_INSTANCE", Phrases(kHasInstance)},
    {"MEMBER_OF", Phrases(kMemberOf)},
    {"HAS_MEMBER", Phrases(kHasMember)},
    {"SUBSTANCE_OF", Phrases(kSubstanceOf)},
    {"CONTAINS", Phrases(kContains)},
    {"PART_OF", Phrases(kPartOf)},
    {"HAS_PART", Phrases(kHasPart)},
    {"HAS_VALUE", Phrases(kHasValue)},
    {"VALUE_OF", Phrases(kValueOf)},
    {"ANTONYM_OF", Phrases(kAntonymPhrases)},
    // Word-form facts say nothing of what a thing contains or where it is found, so their
    // name is none of the composition names that answers file under those headings.
    {"RELATED_IN_FORM", Phrases(kRelatedInFormPhrases)},
    {"PERTAINS_TO", Phrases(kPertainsTo)},
    {"ENTAILS", Phrases(kEntails)},
    {"CAUSES", Phrases(kCauses)},
    {"ALSO_SEE", Phrases(kAlsoSee)},
    {"SIMILAR_TO", Phrases(kSimilarTo)},
    // Written for the other words of a synset, not from a pointer.
    {"EQUIVALENT_TO", Phrases(kSynonymOf)},
    {"PARTICIPLE_OF", Phrases(kParticipleOf)},
    {"IN_TOPIC", Phrases(kInTopic)},
    {"TOPIC_HAS_TERM", Phrases(kTopicHasTerm)},
    {"IN_REGION", Phrases(kInRegion)},
    {"REGION_HAS_TERM", Phrases(kRegionHasTerm)},
    {"IN_USAGE", Phrases(kInUsage)},
    {"USAGE_HAS_TERM", Phrases(kUsageHasTerm)},
}};

// One row of the lookup table. Where a symbol reads differently for one part of speech, its narrow
// row must stand before the general one: with the two "=" rows swapped, a noun would match the
// general row first and get VALUE_OF instead of HAS_VALUE.
struct SymbolRule {
  std::string_view symbol;
  // Read as a set of one-letter codes, so "nv" would cover nouns and verbs in a single row.
  std::string_view pos;  // parts of speech the rule applies to; empty for all
  // Fields left off the end of a row keep PointerRule's defaults: no named forms, and kOwn for
  // both sides. A row that sets a side reading but has no named forms must therefore write two
  // empty strings first to reach it.
  PointerRule rule;
};

// The first matching line wins.
constexpr std::array<SymbolRule, 30> kRules = {{
    {"@", "v", {"IS_A", "{S} is a way {o}."}},
    {"@", "", {"IS_A", "{S} is a kind of {ow}.", "The term \"{sw}\" names a kind of {ow}."}},
    {"@i", "", {"INSTANCE_OF", "{S} is an instance of {o}.", "The term \"{sw}\" names an instance of {o}."}},
    {"~", "v", {"HAS_KIND", "One way {s} is {o}."}},
    {"~", "", {"HAS_KIND", "A kind of {sw} is {o}.", "", "A kind of {sw} is called \"{ow}\"."}},
    {"~i", "", {"HAS_INSTANCE", "An instance of {s} is {o}.", "", "An instance of {s} is called \"{ow}\"."}},
    {"#m", "", {"MEMBER_OF", "{S} is a member of {o}.", "The term \"{sw}\" names a member of {o}.",
                "{S} is a member of what is called \"{ow}\"."}},
    {"#s", "", {"SUBSTANCE_OF", "{S} is a substance in {o}.", "", "", SideReading::kStuff, SideReading::kHolder}},
    {"#p", "", {"PART_OF", "{S} is part of {o}.", "The term \"{sw}\" names a part of {o}.",
                "{S} is part of what is called \"{ow}\"."}},
    {"%m", "", {"HAS_MEMBER", "{S} has {o} as a member.", "The term \"{sw}\" names something that has {o} as a member.",
                "{S} has a member called \"{ow}\"."}},
    {"%s", "", {"CONTAINS", "{S} contains {o}.", "", "", SideReading::kHolder, SideReading::kStuff}},
    {"%p", "", {"HAS_PART", "{S} has {o} as a part.", "The term \"{sw}\" names something that has {o} as a part.",
                "{S} has a part called \"{ow}\"."}},
    {"=", "n", {"HAS_VALUE", "{Sw} can be {ow}."}},
    {"=", "", {"VALUE_OF", "{Sw} is a value of {ow}."}},
    {"!", "", {"ANTONYM_OF", "{Sw} is the opposite of {ow}."}},
    {"+", "", {"RELATED_IN_FORM", "The {sp} {sw} is related in form to the {op} {ow}."}},
    {"\\", "r", {"RELATED_IN_FORM", "The adverb {sw} is derived from the adjective {ow}."}},
    {"\\", "", {"PERTAINS_TO", "{Sw} pertains to {ow}."}},
    {"*", "", {"ENTAILS", "{S} entails {o}."}},
    {">", "", {"CAUSES", "{S} causes {o}."}},
    {"^", "", {"ALSO_SEE", "{S} is related to {o}."}},
    {"$", "", {"SIMILAR_TO", "{S} is similar to {o}."}},
    {"&", "", {"SIMILAR_TO", "{S} is similar to {o}."}},
    {"<", "", {"PARTICIPLE_OF", "{Sw} is the participle of the verb {ow}."}},
    {";c", "", {"IN_TOPIC", "{Sw} is a term in the field of {o}.", "", "", SideReading::kOwn, SideReading::kName}},
    {"-c", "", {"TOPIC_HAS_TERM", "{S} is a field that uses the term {ow}.", "", "", SideReading::kName}},
    {";r", "", {"IN_REGION", "{Sw} is used in {o}.", "", "", SideReading::kOwn, SideReading::kName}},
    {"-r", "", {"REGION_HAS_TERM", "{S} is a region that uses the term {ow}.", "", "", SideReading::kName}},
    {";u", "", {"IN_USAGE", "{Sw} is classed as {o}.", "", "", SideReading::kOwn, SideReading::kClass}},
    {"-u", "", {"USAGE_HAS_TERM", "{Sw} is a usage class that includes {ow}."}},
}};

}  // namespace

// The span views the static table, so it stays valid for the whole run and callers need not copy
// it.
std::span<const RelationInfo> relations() { return kRelations; }

// Walks kRules from the top and returns the first row that fits both symbol and part of speech.
// For "@" with 'v' that is the "is a way" row; with 'n' the first row is skipped and the next
// gives "is a kind of".
std::optional<PointerRule> pointer_rule(std::string_view symbol, char pos) {
  for (const SymbolRule& rule : kRules) {
    // The whole symbol must be equal, so "@" never matches the "@i" row, and rows of different
    // symbols may stand in any order.
    if (rule.symbol != symbol) continue;
    // An empty set has to be tested first: find() on it would return npos and the general rows
    // would never match.
    if (!rule.pos.empty() && rule.pos.find(pos) == std::string_view::npos) continue;
    // Returns a copy, but its string views point at literals, so the text outlives the call.
    return rule.rule;
  }
  // Reached only for a symbol with no row, since each symbol that has a narrow row also has a
  // general one after it. A new symbol with just a narrow row would end here for the other parts
  // of speech.
  return std::nullopt;
}

}  // namespace tolvaran::wordnet

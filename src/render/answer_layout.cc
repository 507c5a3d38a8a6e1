/*
 * Turns cited facts into titled sections of folded lines, with a summary sentence where the
 * reading calls for one. layout_answer takes the facts in order, picks a section for each from the
 * question's reading or from its relation and the end at which the topic stands, and folds it into
 * that section's line builders. Then the sections are ranked, the lines finished and the sources
 * counted. The summary comes last because it needs the document count and the cautions counted in
 * the loop.
 */
#include "src/render/answer_layout.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include <fmt/format.h>

#include "base/bytes/keyed_hash.h"
#include "base/text/unicode.h"
#include "src/answer/words/word_set.h"
#include "src/answer/facts/relation_families.h"
#include "src/answer/selection/amount_statements.h"
#include "src/answer/selection/subject_mentions.h"
#include "src/modules/tokenizer.h"
#include "src/render/line_folding.h"

namespace tolvaran {
namespace {

template <std::size_t N>
using WordList = std::array<std::string_view, N>;

template <std::size_t N>
bool is_listed(std::string_view word, const WordList<N>& list) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

// Names are compared as they stand, case included. One prefix covers the variants of a name:
// "CAUSE" takes in both CAUSES and CAUSED_BY.
template <std::size_t N>
bool starts_with_any(std::string_view name, const WordList<N>& prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(), [name](std::string_view p) { return name.starts_with(p); });
}

// --- Relation classes -----------------------------------------------------------------------

enum class RelationClass { Cause, Caution, Dependency, Composition, Definition, Effect, Other };

constexpr WordList<2> kCausePrefixes = {"CAUSE", "TRIGGER"};
constexpr WordList<8> kDependencyPrefixes = {"REQUIRES",   "REQUIRED_BY",   "DEPENDS_ON",    "DEPENDED_ON_BY",
                                             "ENABLED_BY", "SYNERGIZES", "COMBINES_WITH", "SUPPORTED_BY"};
// Composition names that read as definitions here.
constexpr WordList<2> kPartNames = {"PART_OF", "HAS_PART"};
constexpr WordList<4> kPlaceNames = {"OCCURS_IN", "LOCATED_IN", "LOCATION_OF", "HAS_OCCURRENCE"};
constexpr WordList<2> kPropertyNames = {"PROPERTY_OF", "HAS_PROPERTY"};
// Definition names under which the subject is the broader term and the object one of its kinds or
// instances: "A kind of tea is oolong" gives an example of tea, as "Oolong is a kind of tea" does.
constexpr WordList<4> kNarrowerNames = {"HAS_KIND", "HAS_TYPE", "HAS_SUBTYPE", "HAS_INSTANCE"};
// Composition names under which the subject holds the object.
constexpr WordList<7> kHoldingNames = {"LACKS",     "CONTAINS",    "PROVIDES",      "PRODUCES",
                                       "SOURCE_OF", "LOCATION_OF", "HAS_OCCURRENCE"};
constexpr std::string_view kPassiveEnding = "_BY";

// The first test that matches decides, so the order matters for a name that fits several: a CAUSE
// name stays a Cause even if the caution or harm test would accept it too. A name that no test
// knows becomes Other, which section_kind puts under "Also noted".
RelationClass classify_relation(std::string_view name) {
  if (starts_with_any(name, kCausePrefixes)) return RelationClass::Cause;
  if (is_caution_relation(name)) return RelationClass::Caution;
  if (starts_with_any(name, kDependencyPrefixes)) return RelationClass::Dependency;
  // kPartNames are held back from Composition and go on to the tests below; kPlaceNames are let in
  // whatever is_composition_relation says.
  if ((is_composition_relation(name) && !is_listed(name, kPartNames)) || is_listed(name, kPlaceNames)) {
    return RelationClass::Composition;
  }
  if (is_taxonomy_relation(name) || is_listed(name, kPropertyNames) || is_listed(name, kNarrowerNames)) {
    return RelationClass::Definition;
  }
  if (is_benefit_relation(name) || is_harm_relation(name)) return RelationClass::Effect;
  return RelationClass::Other;
}

bool is_passive(std::string_view name) { return name.size() >= kPassiveEnding.size() && name.ends_with(kPassiveEnding); }

// --- Sections -------------------------------------------------------------------------------

using SectionKind = std::uint8_t;

constexpr std::array<std::string_view, 13> kSectionTitles = {
    "What it is",       "Examples and kinds", "What it does",
    "What affects it",  "What it contains",   "Where it is found",
    "What it needs or works with", "What causes it", "What it leads to",
    "Amounts",          "Cautions",           "What says otherwise",
    "Also noted"};
// The values index kSectionTitles, so a kind and its title must keep the same place in both. They
// do not set the display order, which comes from section_rank and the order of the facts.
constexpr SectionKind kWhatItIs = 0, kExamplesAndKinds = 1, kWhatItDoes = 2, kWhatAffectsIt = 3,
                      kWhatItContains = 4, kWhereItIsFound = 5, kNeedsOrWorksWith = 6, kWhatCausesIt = 7,
                      kWhatItLeadsTo = 8, kAmounts = 9, kCautions = 10, kSaysOtherwise = 11, kAlsoNoted = 12;

// Kind for a fact whose topic is its subject (or neither end), and for a flipped fact.
SectionKind section_kind(RelationClass relation_class, std::string_view name, bool flipped) {
  const auto pick = [flipped](SectionKind plain, SectionKind other) { return flipped ? other : plain; };
  switch (relation_class) {
    case RelationClass::Definition:
      // With the topic tea, HAS_KIND from tea to oolong gives an example; with the topic oolong
      // the same fact is flipped and says what oolong is.
      return is_listed(name, kNarrowerNames) ? pick(kExamplesAndKinds, kWhatItIs) : pick(kWhatItIs, kExamplesAndKinds);
    case RelationClass::Composition:
      return is_listed(name, kHoldingNames) ? pick(kWhatItContains, kWhereItIsFound)
                                            : pick(kWhereItIsFound, kWhatItContains);
    case RelationClass::Cause:
      // CAUSED_BY has the cause as its object, so with the topic as subject it tells what causes
      // the topic, and flipped, what the topic leads to. CAUSES works the other way round.
      return is_passive(name) ? pick(kWhatCausesIt, kWhatItLeadsTo) : pick(kWhatItLeadsTo, kWhatCausesIt);
    case RelationClass::Effect:
      return is_passive(name) ? pick(kWhatAffectsIt, kWhatItDoes) : pick(kWhatItDoes, kWhatAffectsIt);
    case RelationClass::Caution:
      return kCautions;
    case RelationClass::Dependency:
      return kNeedsOrWorksWith;
    case RelationClass::Other:
      return kAlsoNoted;
  }
  return kAlsoNoted;
}

// "What says otherwise" follows the other sections and "Also noted" comes last; the cautions
// lead the answer to a question about risks.
int section_rank(SectionKind kind, bool risk) {
  if (risk && kind == kCautions) return -1;
  if (kind == kSaysOtherwise) return 1;
  if (kind == kAlsoNoted) return 2;
  return 0;
}

// A section while it is being filled. Its builders are finished only after the last fact, since a
// later fact may still be folded into an earlier line.
struct SectionWork {
  SectionKind kind;
  std::vector<LineBuilder> lines;
};

// --- Summary sentence -----------------------------------------------------------------------

constexpr std::string_view kSummaryTemplate = "{} {} from {} {} {} this question.";
constexpr std::string_view kStatementOne = "statement", kStatementMany = "statements";
constexpr std::string_view kSourceOne = "source", kSourceMany = "sources";
constexpr std::string_view kAddressOne = "addresses", kAddressMany = "address";
constexpr std::string_view kNoteNone = "None of them says otherwise.";
constexpr std::string_view kNoteOne = "1 of them says otherwise or reports no effect.";
constexpr std::string_view kNoteMany = "{} of them say otherwise or report no effect.";

constexpr std::string_view kNothingTogether = "The modules hold no statement about {} and {} together.";
constexpr std::string_view kNotOne = "The modules hold no statement that {} and {} are the same.";
constexpr std::string_view kOneHoldsOther = "They are not the same: {} contains {}.";
// A question that asks how much, and no statement of the answer gives an amount.
constexpr std::string_view kNoAmount = "None of these statements gives an amount: the modules hold none for this.";

// Over a question about risks, "none says otherwise" would read as "it is safe": the note
// counts the cautions instead, and says what their absence does not mean.
constexpr std::string_view kCautionsNone =
    "None of them is a caution. The modules hold no caution about this, which does not mean that it is safe.";
constexpr std::string_view kCautionsOne = "1 of them is a caution.";
constexpr std::string_view kCautionsMany = "{} of them are cautions.";

// The verb follows the statements, not the sources: 1 and 2 give "1 statement from 2 sources
// addresses this question."
std::string statement_count(std::size_t statements, std::size_t documents) {
  return fmt::format(fmt::runtime(kSummaryTemplate), statements, statements == 1 ? kStatementOne : kStatementMany,
                     documents, documents == 1 ? kSourceOne : kSourceMany,
                     statements == 1 ? kAddressOne : kAddressMany);
}

// The notes that follow the count of statements, for none, one and several of them.
struct CountNotes {
  std::string_view none;
  std::string_view one;
  std::string_view many;  // takes the number
};

constexpr CountNotes kNegativeNotes{kNoteNone, kNoteOne, kNoteMany};
constexpr CountNotes kCautionNotes{kCautionsNone, kCautionsOne, kCautionsMany};

// With 3 statements, 2 documents and 1 counted, kNegativeNotes gives "3 statements from 2 sources
// address this question. 1 of them says otherwise or reports no effect."
std::string summary_sentence(std::size_t statements, std::size_t documents, std::size_t counted,
                             const CountNotes& notes) {
  std::string sentence = statement_count(statements, documents);
  sentence.push_back(' ');
  if (counted == 0) {
    sentence.append(notes.none);
  } else if (counted == 1) {
    sentence.append(notes.one);
  } else {
    // Only `many` is used as a format string, chosen at run time; `none` and `one` are appended as
    // they are, so a placeholder in them would show up in the answer.
    sentence.append(fmt::format(fmt::runtime(notes.many), counted));
  }
  return sentence;
}

// The sentence under a yes/no question, as the answer's verdict says; none without one.
std::optional<std::string> verdict_sentence(const YesNoVerdict& verdict, std::span<const CitedFact> facts,
                                            std::size_t documents, std::size_t cautions_listed) {
  switch (verdict.kind) {
    case VerdictKind::kNone:
      return std::nullopt;
    case VerdictKind::kNothingTogether:
      return fmt::format(fmt::runtime(kNothingTogether), verdict.first, verdict.second);
    case VerdictKind::kNotOne:
      return fmt::format(fmt::runtime(kNotOne), verdict.first, verdict.second);
    case VerdictKind::kOneHoldsOther:
      return fmt::format(fmt::runtime(kOneHoldsOther), verdict.first, verdict.second);
    case VerdictKind::kCautions:
      // The count agrees with the list of cautions below it.
      return summary_sentence(facts.size(), documents, cautions_listed, kCautionNotes);
    case VerdictKind::kEvidence: {
      const auto negative = static_cast<std::size_t>(std::count_if(facts.begin(), facts.end(), is_negative_evidence));
      return summary_sentence(facts.size(), documents, negative, kNegativeNotes);
    }
  }
  return std::nullopt;
}

// --- Tests on words -------------------------------------------------------------------------

// Byte-exact (title, url) pair as one unambiguous key: the title's length first.
std::string source_key(const CitedSource& source) {
  // Title "ab" with url "c" gives "2:abc" and title "a" with url "bc" gives "1:abc"; without the
  // length the two would be one key.
  return fmt::format("{}:{}{}", source.title.size(), source.title, source.url);
}

std::size_t count_documents(std::span<const CitedFact> facts) {
  // One set serves all the facts, so a source cited by five of them counts once, while the same
  // title under another url counts again.
  WordSet seen;
  for (const CitedFact& fact : facts) {
    for (const CitedSource& source : fact.sources) seen.insert(source_key(source));
  }
  return seen.size();
}

}  // namespace

bool is_negative_evidence(const CitedFact& fact) { return fact.says_otherwise; }

AnswerLayout layout_answer(std::string_view topic, std::span<const CitedFact> facts, const AnswerReading& reading) {
  const std::vector<std::string> topic_words = tokenize(topic);

  std::vector<SectionWork> sections;
  std::vector<SectionKind> kinds_seen;
  std::size_t cautions_listed = 0;
  for (std::size_t position = 0; position < facts.size(); ++position) {
    const CitedFact& fact = facts[position];
    // A blank statement opens no section and adds no line, but `position` still advances, so that
    // the lines keep referring to the right place in `facts`.
    if (trim_white_space(fact.statement).empty()) continue;
    SectionKind kind;
    // What the question asks goes before the relation: under a yes/no question a negative fact
    // goes to "What says otherwise" even if it gives an amount or its relation is a caution, and
    // it is then left out of cautions_listed.
    if (reading.yes_no && is_negative_evidence(fact)) {
      kind = kSaysOtherwise;
    } else if (reading.asks_amount && states_amount(fact.statement)) {
      kind = kAmounts;
    } else {
      const bool in_subject = mentions_all_words(fact.subject, topic_words);
      // The subject wins when both ends mention the topic. When neither does, the fact is read
      // from its subject, unflipped.
      const bool flipped = !in_subject && mentions_all_words(fact.object, topic_words);
      kind = section_kind(classify_relation(fact.relation), fact.relation, flipped);
    }
    // Counted by fact, before folding: two cautions that share a line count as two.
    if (kind == kCautions) ++cautions_listed;
    const auto seen = std::find(kinds_seen.begin(), kinds_seen.end(), kind);
    // kinds_seen and sections grow together, so one index serves both. For a new kind it equals
    // the old size, which is where push_back puts the new section.
    const std::size_t index = static_cast<std::size_t>(seen - kinds_seen.begin());
    if (seen == kinds_seen.end()) {
      kinds_seen.push_back(kind);
      sections.push_back(SectionWork{kind, {}});
    }
    fold_fact_into_lines(sections[index].lines, fact, position);
  }
  const bool risk = reading.risks.about_risks;
  // Stability keeps sections of equal rank in the order in which their first facts came. If the
  // facts opened "Also noted", "What it does" and "Cautions", the result is "What it does",
  // "Cautions", "Also noted"; for a question about risks, "Cautions" moves to the front.
  std::stable_sort(sections.begin(), sections.end(), [risk](const SectionWork& a, const SectionWork& b) {
    return section_rank(a.kind, risk) < section_rank(b.kind, risk);
  });

  AnswerLayout layout;
  layout.sections.reserve(sections.size());
  for (SectionWork& section : sections) {
    LayoutSection& out = layout.sections.emplace_back();
    out.title = std::string(kSectionTitles[section.kind]);
    out.lines.reserve(section.lines.size());
    for (LineBuilder& line : section.lines) out.lines.push_back(finish_line(std::move(line)));
  }
  layout.documents = count_documents(facts);
  if (!facts.empty()) layout.summary = verdict_sentence(reading.verdict, facts, layout.documents, cautions_listed);
  // The note goes before the verdict, with a space only when there is one, and stands alone
  // otherwise. Without facts the summary stays unset.
  if (!facts.empty() && reading.no_amount_held)
    layout.summary = std::string(kNoAmount) + (layout.summary ? " " + *layout.summary : std::string());
  return layout;
}

}  // namespace tolvaran

/*
 * Folds supporting facts into citation entries and puts those entries in display order. Each fact
 * goes to the first entry whose opening claim it restates, or opens a new entry. A side record
 * with the same index carries the claim, the titles and the running sums needed to keep the
 * entry's totals current. When all facts are placed, each entry gets one sort key from its score
 * and evidence, and the sorted entries are moved out.
 */
#include "src/render/cited_facts.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "base/algorithm/stable_order.h"
#include "base/text/unicode.h"
#include "src/answer/words/word_set.h"
#include "src/answer/selection/statement_words.h"
#include "src/modules/tokenizer.h"

namespace tolvaran {
namespace {

// Counted in bytes, not characters, so a two-letter word with an accented letter can reach the
// limit.
constexpr std::size_t kLongWordBytes = 3;
// A quote is worth showing while less than this share of its long words is in the statement.
constexpr float kQuoteOverlapLimit = 0.75f;
// Order key: score + min(kEvidenceWeight * ln(evidence), kEvidenceBonusCap).
constexpr float kEvidenceWeight = 0.25f;
// The bonus reaches the cap where ln(evidence) is 2: evidence 7 adds about 0.486, while 8 and
// anything above add 0.5.
constexpr float kEvidenceBonusCap = 0.5f;
// Lists up to this long are sorted by insertion alone.
constexpr std::size_t kInsertionRun = 20;

// What grouping keeps beside each entry until it returns.
struct EntryWork {
  // Later facts are compared with this claim even after a better-scored member has replaced the
  // entry's texts, so the grouping depends on the order of the input.
  ClaimWords claim;  // of the entry's first member, never replaced
  WordSet titles;  // distinct source titles seen
  std::uint64_t extra_evidence = 0;  // running sum of max(evidence, 1) - 1
};

// Zero evidence counts as one, which also keeps the later "evidence - 1" from wrapping below zero.
std::uint64_t counted_evidence(std::uint32_t evidence) { return std::max<std::uint64_t>(evidence, 1); }

// The texts an entry shows: those of its best-scored fact.
void take_texts(CitedFact& entry, const SupportingFact& fact) {
  entry.statement = fact.statement;
  entry.subject = fact.subject;
  entry.relation = fact.relation;
  entry.object = fact.object;
  entry.source = fact.source;
  entry.source_url = fact.source_url;
}

CitedFact open_entry(const SupportingFact& fact) {
  CitedFact entry;
  take_texts(entry, fact);
  entry.sources.push_back(CitedSource{fact.source, fact.source_url});
  if (!fact.quote.empty() && quote_adds_words(fact.statement, fact.quote)) entry.quote = fact.quote;
  entry.evidence = counted_evidence(fact.evidence);
  entry.support = entry.evidence;  // running sum (evidence - 1) plus the one title
  entry.score = fact.score;
  entry.asked_caution = fact.asked_caution;
  entry.says_otherwise = fact.says_otherwise;
  entry.leads = fact.leads;
  return entry;
}

// Support is recomputed from the running sums, since a repeated title must not count twice.
// Members with evidence 3 and 2 give extra evidence 2 + 1 = 3; two different titles make support
// 5, one shared title makes it 4.
void merge_into(CitedFact& entry, EntryWork& work, const SupportingFact& fact) {
  const std::uint64_t evidence = counted_evidence(fact.evidence);
  entry.evidence += evidence;
  entry.asked_caution = entry.asked_caution || fact.asked_caution;
  entry.says_otherwise = entry.says_otherwise || fact.says_otherwise;
  entry.leads = entry.leads || fact.leads;
  work.titles.insert(fact.source);
  const CitedSource pair{fact.source, fact.source_url};
  if (std::find(entry.sources.begin(), entry.sources.end(), pair) == entry.sources.end()) entry.sources.push_back(pair);
  work.extra_evidence += evidence - 1;
  entry.support = work.extra_evidence + work.titles.size();
  // The strict comparison leaves the earlier member's texts in place when scores are equal.
  if (fact.score > entry.score) {  // a NaN never wins
    entry.score = fact.score;
    take_texts(entry, fact);
    // The pair was added above if it was missing, so this search finds it and "old + 1" stays in
    // range. The rotation keeps the order of the others: A, B, C with C as the new best becomes C,
    // A, B.
    const auto old = std::find(entry.sources.begin(), entry.sources.end(), pair);
    std::rotate(entry.sources.begin(), old, old + 1);
  }
  // Runs after the texts may have changed, so the quote is measured against the statement now
  // shown. A quote once taken stays, even if a later member replaces the statement.
  if (entry.quote.empty() && !fact.quote.empty() && quote_adds_words(entry.statement, fact.quote)) {
    entry.quote = fact.quote;
  }
}

struct Keyed {
  float key;
  CitedFact entry;
};

// Evidence 1 adds nothing, as ln 1 is 0. A score of 1.0 with evidence 4 gives about 1.347 and so
// passes a score of 1.3 with evidence 1.
float order_key(const CitedFact& entry) {
  const float evidence = static_cast<float>(std::max<std::uint64_t>(entry.evidence, 1));
  return entry.score + std::min(kEvidenceWeight * std::log(evidence), kEvidenceBonusCap);
}

// The fact the answer leads with first; then higher key first; equal or incomparable (NaN) keys
// fall back to more evidence.
bool precedes(const Keyed& a, const Keyed& b) {
  if (a.entry.leads != b.entry.leads) return a.entry.leads;
  if (a.key > b.key) return true;
  if (b.key > a.key) return false;
  return a.entry.evidence > b.entry.evidence;
}

void sort_entries(std::vector<Keyed>& items) { stable_order(items, precedes); }

}  // namespace

std::uint64_t count_distinct_sources(const CitedFact& entry) {
  // A pair with neither title nor address stays in the list but is not counted, so the result can
  // be smaller than the list, even zero.
  return static_cast<std::uint64_t>(std::count_if(entry.sources.begin(), entry.sources.end(), [](const CitedSource& s) {
    return !s.title.empty() || !s.url.empty();
  }));
}

std::vector<std::string> long_words(std::string_view text) {
  std::vector<std::string> words = tokenize(text);
  std::erase_if(words, [](const std::string& word) { return word.size() < kLongWordBytes; });
  return words;
}

bool quote_adds_words(std::string_view statement, std::string_view quote) {
  const std::vector<std::string> quoted = long_words(quote);
  // Also keeps the division below from having a zero divisor.
  if (quoted.empty()) return false;
  const std::vector<std::string> stated = long_words(statement);
  if (stated.empty()) return true;
  const std::size_t common = static_cast<std::size_t>(std::count_if(quoted.begin(), quoted.end(), [&](const std::string& w) {
    return std::find(stated.begin(), stated.end(), w) != stated.end();
  }));
  // With four long words in the quote, three found in the statement give 0.75 and the quote is
  // refused; two give 0.5 and it is accepted.
  return static_cast<float>(common) / static_cast<float>(quoted.size()) < kQuoteOverlapLimit;
}

std::vector<CitedFact> group_cited_facts(std::span<const SupportingFact> facts) {
  std::vector<CitedFact> entries;
  std::vector<EntryWork> work;
  for (const SupportingFact& fact : facts) {
    if (trim_white_space(fact.statement).empty()) continue;
    ClaimWords claim = describe_claim(fact.statement, fact.subject, fact.object);
    // Linear search in which the first matching entry wins; the index found serves both vectors,
    // so they must grow together.
    std::size_t found = 0;
    while (found < entries.size() && !is_same_claim(claim, work[found].claim)) ++found;
    if (found < entries.size()) {
      merge_into(entries[found], work[found], fact);
      continue;
    }
    entries.push_back(open_entry(fact));
    EntryWork& added = work.emplace_back();
    added.claim = std::move(claim);
    added.titles.insert(fact.source);
    added.extra_evidence = entries.back().evidence - 1;
  }

  std::vector<Keyed> keyed;
  keyed.reserve(entries.size());
  for (CitedFact& entry : entries) {
    // The key has to be taken before the entry is moved away on the next line.
    const float key = order_key(entry);
    keyed.push_back(Keyed{key, std::move(entry)});
  }
  sort_entries(keyed);
  std::vector<CitedFact> ordered;
  ordered.reserve(keyed.size());
  for (Keyed& item : keyed) ordered.push_back(std::move(item.entry));
  return ordered;
}

}  // namespace tolvaran

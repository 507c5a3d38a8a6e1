#pragma once
// A brute-force scorer for differential tests: it keeps a small corpus as token lists, one list
// per field and document, and scores queries document by document straight from the BM25
// formula, with the engine's 32-bit float order of operations and its one-byte length codes.
// It holds no postings, no blocks and no skip data, so it shares none of the engine's shortcuts.
#include <cstdint>
#include <map>
#include <set>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvalin::testing {

// How one field of the corpus is indexed; a field's number is its place in `RefCorpus::fields`.
struct RefField {
  bool with_freqs = true;  // false: every term frequency reads as 1
  bool with_norms = true;  // false: every document reads as one token long
};

struct RefDocument {
  std::vector<std::vector<std::string>> tokens;  // per field, in field order
};

struct RefSegment {
  std::vector<RefDocument> docs;       // doc ids 0, 1, … in this order
  std::set<std::uint32_t> deleted;     // deleted docs still count in the statistics
};

struct RefCorpus {
  std::vector<RefField> fields;
  std::vector<RefSegment> segments;
};

enum class RefOccur { Should, Must, MustNot };

struct RefClause;

// One node of a query tree.
struct RefQuery {
  enum class Kind { Term, Boost, Const, Boolean };
  Kind kind = Kind::Term;
  // Term
  std::uint32_t field = 0;
  std::string text;
  bool read_freqs = true;  // false: the query asks for doc ids only, so tf reads as 1
  // Boost: the factor; Const: the score
  float factor = 1.0f;
  std::vector<RefQuery> inner;      // Boost and Const: exactly one
  std::vector<RefClause> clauses;   // Boolean
  std::size_t minimum_should = 0;   // Boolean

  static RefQuery term(std::uint32_t field, std::string text, bool read_freqs = true);
  static RefQuery boost(RefQuery inner, float factor);
  static RefQuery constant(RefQuery inner, float score);
  static RefQuery boolean(std::vector<RefClause> clauses, std::size_t minimum_should = 0);
};

struct RefClause {
  RefOccur occur = RefOccur::Should;
  RefQuery query;
};

struct RefHit {
  std::uint32_t segment = 0;
  std::uint32_t doc = 0;
  float score = 0.0f;
  bool operator==(const RefHit&) const = default;
};

// The corpus-wide statistics of one term and the BM25 record built from them.
struct RefTermWeight {
  std::uint64_t doc_freq = 0;    // n: documents holding the term, deleted ones included
  std::uint64_t num_docs = 0;    // N: documents of every segment, deleted ones included
  std::uint64_t num_tokens = 0;  // tokens of the field over every document
  float average_norm = 0.0f;
  float idf = 0.0f;
  float weight = 0.0f;           // idf × (k1 + 1)
  float norm_cache[256] = {};
};

class Bm25Reference {
 public:
  explicit Bm25Reference(RefCorpus corpus);

  const RefCorpus& corpus() const { return corpus_; }

  const RefTermWeight& term_weight(std::uint32_t field, const std::string& text) const;

  // The docs of one segment that the query matches, deleted ones included, in doc order with
  // their scores: what compiling the query and walking its weight over the segment gives. A
  // boolean query plans its clauses when walked, even a single one; through its scorer (as
  // counting opens it) a boolean of one clause is that clause, whatever its minimum. Compiled
  // with scoring off, boosts and constant scores leave only their inner weight, so a boolean
  // under them is the one walked (its scores then mean nothing).
  enum class Walk { Planned, Scorer, Unscored };
  std::vector<RefHit> segment_matches(const RefQuery& query, std::uint32_t segment,
                                      Walk walk = Walk::Planned) const;
  // The alive matches of every segment, best first: higher score, then lower segment, then
  // lower doc; at most n of them.
  std::vector<RefHit> top_n(const RefQuery& query, std::size_t n) const;

 private:
  // The score of the doc when the query matches it. `boost` is what the query's scorer is
  // opened with; `walked` is true for the query whose weight is walked, whose boolean weight
  // plans its clauses even when it has only one.
  std::optional<float> score(const RefQuery& query, std::uint32_t segment, std::uint32_t doc, float boost,
                             bool walked, Walk walk) const;
  std::optional<float> term_score(const RefQuery& query, std::uint32_t segment, std::uint32_t doc,
                                  float boost) const;
  std::optional<float> boolean_score(const RefQuery& query, std::uint32_t segment, std::uint32_t doc, float boost,
                                     bool plans, Walk walk) const;

  RefCorpus corpus_;
  mutable std::map<std::pair<std::uint32_t, std::string>, RefTermWeight> weights_;
};

}  // namespace orvalin::testing

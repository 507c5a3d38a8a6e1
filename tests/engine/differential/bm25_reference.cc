/*
 * Scores one document at a time by recursion over the query tree: score picks by node kind,
 * multiplies boosts on the way down and ends in term_score or boolean_score. An empty optional
 * means no match, which differs from a score of 0. segment_matches runs this over a segment, and
 * top_n joins the segments, drops deleted docs and sorts. Term statistics span the whole corpus;
 * they are computed on first use and kept in weights_, which const methods fill.
 */
#include "tests/engine/differential/bm25_reference.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "base/algorithm/stable_order.h"
#include "tools/engine_kit/index/fieldnorm_code.h"

namespace orvalin::testing {
namespace {

// k1 sets how soon repeats of a term stop raising the score, b how much the length counts. A
// document of average length gets the norm (0.75 + 0.25) × 1.2 = 1.2.
constexpr float kK1 = 1.2f;
constexpr float kB = 0.75f;
constexpr float kOneMinusB = 0.25f;
constexpr float kK1PlusOne = 2.2f;

std::uint32_t count_of(const std::vector<std::string>& tokens, const std::string& text) {
  return static_cast<std::uint32_t>(std::count(tokens.begin(), tokens.end(), text));
}

}  // namespace

RefQuery RefQuery::term(std::uint32_t field, std::string text, bool read_freqs) {
  RefQuery query;
  query.kind = Kind::Term;
  query.field = field;
  query.text = std::move(text);
  query.read_freqs = read_freqs;
  return query;
}

RefQuery RefQuery::boost(RefQuery inner, float factor) {
  RefQuery query;
  query.kind = Kind::Boost;
  query.factor = factor;
  query.inner.push_back(std::move(inner));
  return query;
}

RefQuery RefQuery::constant(RefQuery inner, float score) {
  RefQuery query;
  query.kind = Kind::Const;
  query.factor = score;
  query.inner.push_back(std::move(inner));
  return query;
}

RefQuery RefQuery::boolean(std::vector<RefClause> clauses, std::size_t minimum_should) {
  RefQuery query;
  query.kind = Kind::Boolean;
  query.clauses = std::move(clauses);
  query.minimum_should = minimum_should;
  return query;
}

Bm25Reference::Bm25Reference(RefCorpus corpus) : corpus_(std::move(corpus)) {}

// The returned reference stays good while other terms are added, because a std::map does not move
// its entries on insertion.
const RefTermWeight& Bm25Reference::term_weight(std::uint32_t field, const std::string& text) const {
  const auto key = std::make_pair(field, text);
  if (const auto found = weights_.find(key); found != weights_.end()) return found->second;

  RefTermWeight w;
  for (const RefSegment& segment : corpus_.segments) {
    for (const RefDocument& doc : segment.docs) {
      const auto& tokens = doc.tokens.at(field);
      ++w.num_docs;
      w.num_tokens += tokens.size();
      if (count_of(tokens, text) > 0) ++w.doc_freq;
    }
  }
  // The written order: N − n in integers, each count converted, the sum, the quotient, + 1, ln.
  w.average_norm = static_cast<float>(w.num_tokens) / static_cast<float>(w.num_docs);
  // With N = 6 and n = 5 this is 1.5 over 5.5, so idf = ln(1.2727), about 0.241. The added 1 keeps
  // idf above zero even when every document holds the term.
  const float rest = static_cast<float>(w.num_docs - w.doc_freq) + 0.5f;
  const float held = 0.5f + static_cast<float>(w.doc_freq);
  w.idf = std::log(1.0f + rest / held);
  w.weight = w.idf * kK1PlusOne;
  for (int id = 0; id < 256; ++id) {
    const float length = static_cast<float>(kit::fieldnorm_id_to_length(static_cast<std::uint8_t>(id)));
    w.norm_cache[id] = ((length * kB) / w.average_norm + kOneMinusB) * kK1;
  }
  return weights_.emplace(key, w).first->second;
}

std::optional<float> Bm25Reference::term_score(const RefQuery& query, std::uint32_t segment, std::uint32_t doc,
                                               float boost) const {
  const RefField& field = corpus_.fields.at(query.field);
  const auto& tokens = corpus_.segments.at(segment).docs.at(doc).tokens.at(query.field);
  const std::uint32_t count = count_of(tokens, query.text);
  // Leaving here, before the statistics are asked for, means they are built only for terms that
  // some document holds.
  if (count == 0) return std::nullopt;
  const RefTermWeight& w = term_weight(query.field, query.text);
  const float tf = (query.read_freqs && field.with_freqs) ? static_cast<float>(count) : 1.0f;
  const std::uint8_t id = field.with_norms ? kit::fieldnorm_id_of(tokens.size()) : 1;
  float weight = w.weight;
  // The boost goes into a copy of the weight, not the cached record, and before the tf part: float
  // products round differently in another order.
  if (boost != 1.0f) weight = weight * boost;
  return (tf / (w.norm_cache[id] + tf)) * weight;
}

std::optional<float> Bm25Reference::boolean_score(const RefQuery& query, std::uint32_t segment, std::uint32_t doc,
                                                  float boost, bool plans, Walk walk) const {
  if (query.clauses.empty()) return std::nullopt;
  // A boolean of one clause that is not planned hands out that clause's scorer: no minimum.
  if (!plans && query.clauses.size() == 1) {
    const RefClause& only = query.clauses.front();
    if (only.occur == RefOccur::MustNot) return std::nullopt;
    return score(only.query, segment, doc, boost, false, walk);
  }
  float required = 0.0f;
  float optional = 0.0f;
  bool any_must = false;
  std::size_t should_matches = 0;
  for (const RefClause& clause : query.clauses) {
    // Clauses are scored as not walked, so a nested boolean of one clause goes by that clause
    // alone. The two sums stay apart until the end because float addition depends on its order.
    const auto clause_score = score(clause.query, segment, doc, boost, false, walk);
    switch (clause.occur) {
      case RefOccur::Must:
        if (!clause_score) return std::nullopt;
        any_must = true;
        required += *clause_score;
        break;
      case RefOccur::MustNot:
        if (clause_score) return std::nullopt;
        break;
      case RefOccur::Should:
        if (clause_score) {
          ++should_matches;
          optional += *clause_score;
        }
        break;
    }
  }
  // Without required clauses at least one optional clause must match.
  const std::size_t minimum = (query.minimum_should == 0 && !any_must) ? 1 : query.minimum_should;
  // Required clauses do not count towards the minimum: a planned boolean of one Must clause and a
  // minimum of 1 has should_matches 0 and fails. Excluded clauses alone fail too, as their minimum
  // becomes 1.
  if (should_matches < minimum) return std::nullopt;
  return required + optional;
}

std::optional<float> Bm25Reference::score(const RefQuery& query, std::uint32_t segment, std::uint32_t doc,
                                          float boost, bool walked, Walk walk) const {
  // Below a boost or a constant score the walk goes on only with scoring off; otherwise the inner
  // query is opened through its scorer, where a boolean of one clause is not planned.
  const bool inner_walked = walked && walk == Walk::Unscored;
  switch (query.kind) {
    case RefQuery::Kind::Term:
      return term_score(query, segment, doc, boost);
    case RefQuery::Kind::Boost:
      return score(query.inner.at(0), segment, doc, boost * query.factor, inner_walked, walk);
    case RefQuery::Kind::Const:
      // The inner query only decides whether the doc matches; its score is thrown away.
      if (!score(query.inner.at(0), segment, doc, boost, inner_walked, walk)) return std::nullopt;
      return boost * query.factor;
    case RefQuery::Kind::Boolean:
      return boolean_score(query, segment, doc, boost, walked && walk != Walk::Scorer, walk);
  }
  throw std::logic_error("unknown query kind");
}

std::vector<RefHit> Bm25Reference::segment_matches(const RefQuery& query, std::uint32_t segment, Walk walk) const {
  std::vector<RefHit> hits;
  const auto num_docs = static_cast<std::uint32_t>(corpus_.segments.at(segment).docs.size());
  for (std::uint32_t doc = 0; doc < num_docs; ++doc) {
    // The test is whether a score exists, not whether it is non-zero, so a match boosted by 0 is
    // still a hit.
    if (const auto s = score(query, segment, doc, 1.0f, true, walk)) hits.push_back({segment, doc, *s});
  }
  return hits;
}

std::vector<RefHit> Bm25Reference::top_n(const RefQuery& query, std::size_t n) const {
  std::vector<RefHit> hits;
  for (std::uint32_t segment = 0; segment < corpus_.segments.size(); ++segment) {
    const auto& deleted = corpus_.segments[segment].deleted;
    for (const RefHit& hit : segment_matches(query, segment)) {
      if (!deleted.contains(hit.doc)) hits.push_back(hit);
    }
  }
  // Hits were gathered in segment and doc order, so a stable order by score alone breaks ties
  // by segment, then doc.
  tolvaran::stable_order(hits, [](const RefHit& a, const RefHit& b) { return a.score > b.score; });
  if (hits.size() > n) hits.resize(n);
  return hits;
}

}  // namespace orvalin::testing

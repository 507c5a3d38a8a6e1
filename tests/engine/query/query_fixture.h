#pragma once
// Small searchers written by the index kit, and a scorer over a fixed list of docs, for the
// query tests.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/index/searcher.h"
#include "engine/query/query.h"
#include "engine/query/scorer.h"
#include "tools/engine_kit/index/index_kit.h"

namespace orvalin::testing {

// Builds the index in memory and opens its searcher.
EngineResult<Searcher> open_kit_searcher(const kit::IndexInput& input);
// The index's files, to damage before opening them.
kit::IndexFiles build_kit_files(const kit::IndexInput& input);
EngineResult<Searcher> open_searcher_from_files(const kit::IndexFiles& files);

struct Fields {
  Field body;   // with frequencies and norms
  Field basic;  // doc ids only
  Field plain;  // with frequencies, without norms
  Field note;   // not indexed
  Field spoken;  // with frequencies, positions and norms
};

// One segment of `count` docs: doc i holds "red" (i % 5 + 1) times and (i % 7) filler words
// in body, basic, plain and spoken, and "every" once in each; docs whose number is a multiple of 3
// lack "red".
kit::IndexInput spread_input(Fields& fields, std::uint32_t count);

// Every doc and score through the weight's for_each.
std::map<DocId, Score> scores_of(const Weight& weight, const SegmentReader& reader);
// The query's weight with scoring on or off; null (and a failed test) on an error.
WeightBox compile(const Query& query, const Searcher& searcher, bool scoring);

// A scorer over the given (doc, score) pairs, which must be in increasing doc order. It keeps
// every default of DocSet.
class ListScorer final : public Scorer {
 public:
  explicit ListScorer(std::vector<std::pair<DocId, Score>> docs) : docs_(std::move(docs)) {}
  static ListScorer of_docs(const std::vector<DocId>& docs, Score score = 1.0f);

  KindTag kind_tag() const override { return KindTag::of<ListScorer>(); }
  DocId advance() override {
    if (pos_ < docs_.size()) ++pos_;
    return doc();
  }
  DocId doc() const override { return pos_ < docs_.size() ? docs_[pos_].first : TERMINATED; }
  std::uint32_t size_hint() const override { return static_cast<std::uint32_t>(docs_.size()); }
  Score score() override { return docs_[pos_].second; }

 private:
  std::vector<std::pair<DocId, Score>> docs_;
  std::size_t pos_ = 0;
};

}  // namespace orvalin::testing

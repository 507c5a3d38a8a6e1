#pragma once
// Small searchers written by the index kit, and a scorer over a fixed list of docs, for the
// query tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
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
// The index files with the first segment's max_doc in meta.json changed from `real` to
// `claimed`: postings that name docs the segment does not have.
kit::IndexFiles with_claimed_max_doc(kit::IndexFiles files, std::uint32_t real, std::uint32_t claimed);

// An input whose schema holds one text field, `name`, with the default tokenizer; `field`
// receives it. The caller adds the segments.
kit::IndexInput one_text_field_input(const std::string& name, Field& field,
                                     RecordOption option = RecordOption::WithFreqs, bool norms = true);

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

// A searcher over spread_input(fields_, 300), opened before each test, with "red" in body.
class SpreadSearcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = open_kit_searcher(spread_input(fields_, 300));
    ASSERT_TRUE(opened.has_value()) << opened.error().message();
    searcher_.emplace(std::move(*opened));
  }
  const SegmentReader& reader() const { return searcher_->segment_reader(0); }
  QueryBox red() const;

  Fields fields_{};
  std::optional<Searcher> searcher_;
};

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

#pragma once
// AllScorer: every doc id of a segment below max_doc, alive or not, each scoring 1.
#include <cstdint>

#include "engine/query/scorer.h"

namespace orvalin {

class AllScorer final : public Scorer {
 public:
  // Stands on doc `first`, or on TERMINATED when it is not below max_doc.
  explicit AllScorer(std::uint32_t max_doc, DocId first = 0)
      : doc_(first < max_doc ? first : TERMINATED), max_doc_(max_doc) {}

  KindTag kind_tag() const override { return KindTag::of<AllScorer>(); }
  DocId advance() override;
  DocId seek(DocId target) override;
  std::size_t fill_buffer(DocBuffer& buffer) override;
  DocId doc() const override { return doc_; }
  std::uint32_t size_hint() const override { return max_doc_; }
  std::uint64_t cost() const override { return max_doc_; }
  std::uint32_t count(const AliveBitSet& alive) override;
  std::uint32_t count_including_deleted() override;
  Score score() override { return 1.0f; }

  std::uint32_t max_doc() const { return max_doc_; }

 private:
  DocId doc_;
  std::uint32_t max_doc_;
};

}  // namespace orvalin

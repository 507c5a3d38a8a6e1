#pragma once
// TermScorer: the docs of one term in one segment, walked block by block over its postings,
// each scored with BM25 from its term frequency and fieldnorm. Besides the doc-set operations
// it offers what block-max pruning needs: the current block's last doc and score bound, a
// shallow move to a later block that decodes nothing, and a bound for any doc of the term.
//
// Every doc read from the postings is checked before use: a doc id at or beyond the segment's
// max_doc, or one that does not follow the previous doc, ends the scorer with a data
// corruption failure (see DocSet::failure) before its fieldnorm is read.
#include <cstdint>
#include <optional>

#include "engine/fieldnorm/fieldnorm_reader.h"
#include "engine/postings/block_postings.h"
#include "engine/postings/position_reader.h"
#include "engine/query/bm25.h"
#include "engine/query/scorer.h"

namespace orvalin {

class TermScorer final : public Scorer {
 public:
  // Stands on the first doc of `postings`, which stand on their first block, decoded.
  TermScorer(BlockPostings postings, FieldNormReader fieldnorms, Bm25Weight weight, std::uint32_t max_doc,
             std::optional<PositionReader> positions = std::nullopt);

  KindTag kind_tag() const override { return KindTag::of<TermScorer>(); }
  // The steps inside the decoded block are inline: they are the pruning loops' hot path.
  DocId advance() override {
    if (doc_ != TERMINATED && postings_.loaded && pos_ + 1 < kBlockDocs) {
      ++pos_;
      return take_next_slot(doc_);
    }
    return advance_across_blocks();
  }
  DocId seek(DocId target) override {
    if (doc_ >= target) return doc_;
    if (postings_.loaded && pos_ + 1 < kBlockDocs && postings_.docs[pos_ + 1] >= target) {
      ++pos_;
      return take_next_slot(doc_);
    }
    return seek_in_postings(target);
  }
  std::size_t fill_buffer(DocBuffer& buffer) override;
  DocId doc() const override { return doc_; }
  std::uint32_t size_hint() const override { return postings_.doc_freq; }
  std::uint64_t cost() const override { return postings_.doc_freq; }
  std::uint32_t count(const AliveBitSet& alive) override;
  std::uint32_t count_including_deleted() override;
  const EngineError* failure() const override { return failure_ ? &*failure_ : nullptr; }
  // (tf / (cache[id] + tf)) × weight of the current doc, which must not be TERMINATED.
  Score score() override { return weight_.score(fieldnorms_.fieldnorm_id(doc_), term_freq()); }

  // The term frequency of the current doc (1 when the postings are read without them).
  std::uint32_t term_freq() const { return postings_.term_freqs[pos_]; }
  // The fieldnorm id of the current doc, which must not be TERMINATED.
  std::uint8_t fieldnorm_id() const { return fieldnorms_.fieldnorm_id(doc_); }
  const FieldNormReader& fieldnorm_reader() const { return fieldnorms_; }
  const Bm25Weight& bm25_weight() const { return weight_; }
  std::uint32_t doc_freq() const { return postings_.doc_freq; }
  const BlockPostings& block_postings() const { return postings_; }
  const std::optional<PositionReader>& position_reader() const { return positions_; }

  // A bound for the scores of the block the postings stand on, cached until the block changes.
  Score block_max_score() {
    if (postings_.cached_block_max_score) return *postings_.cached_block_max_score;
    return compute_block_max_score();
  }
  // The last doc of the current block; TERMINATED in the final partial block.
  DocId block_last_doc() const { return postings_.skip_reader.block_last_doc; }
  // Moves the postings, without decoding, to the first block whose last doc is at least
  // target. The current doc stays as it was until the next seek, which must be to a target at
  // least this one.
  void skip_to_block(DocId target) {
    if (postings_.skip_reader.block_last_doc < target) ::orvalin::skip_to_block(postings_, target);
  }
  // A bound for any doc of the term. A term frequency never exceeds its field's length, so
  // the longest field with a frequency as large bounds every doc; where every doc reads one
  // constant fieldnorm (a field without norms), frequencies may exceed that length, and the
  // bound takes the constant length with the largest frequency instead.
  Score max_possible_score() const { return weight_.max_score(fieldnorms_.constant_id().value_or(255)); }

  // The BM25 tree of the current doc, which must not be TERMINATED.
  Explanation bm25_explanation() const;

 private:
  // Takes the doc in slot pos_ as the current one when it is sound; `after` is a doc it must
  // follow, or none.
  DocId take_slot(std::optional<DocId> after);
  // take_slot after `previous`, inline when the doc is sound.
  DocId take_next_slot(DocId previous) {
    const DocId doc = postings_.docs[pos_];
    if (doc > previous && doc < doc_limit_) [[likely]] {
      doc_ = doc;
      return doc;
    }
    return take_slot(previous);
  }
  // advance and seek past the slots of the decoded block.
  DocId advance_across_blocks();
  DocId seek_in_postings(DocId target);
  Score compute_block_max_score();
  void fail_at(DocId doc);

  BlockPostings postings_;
  FieldNormReader fieldnorms_;
  Bm25Weight weight_;
  std::optional<PositionReader> positions_;
  std::optional<EngineError> failure_;
  DocId doc_limit_;  // the first doc id that cannot be a doc of the segment
  DocId doc_ = TERMINATED;
  std::uint32_t pos_ = 0;  // slot of the current doc in the block
};

}  // namespace orvalin

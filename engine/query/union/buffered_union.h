#pragma once
// BufferedUnion: every doc that at least one child holds, once each and in order. In place of a
// heap of children it works through the doc space in windows of 4096 docs: each child is drained
// into a 4096-bit set for the window (with ScoreSum its score is added into the doc's slot),
// then the docs are popped from the bit set with count-trailing-zeros.
//
// Children are boxed scorers or term scorers held by value in one array; a child is released as
// soon as it runs out.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/query/child_scorer.h"
#include "engine/query/scorer.h"
#include "engine/query/union/score_mode.h"

namespace orvalin {

inline constexpr std::uint32_t kUnionWindow = 4096;
inline constexpr std::size_t kUnionWords = kUnionWindow / 64;

// The estimated size of a union of sets of the given sizes among num_docs docs, as if they were
// independent: num_docs × (1 − Π (1 − 0.8 × size / num_docs)), at most num_docs.
std::uint32_t union_size_estimate(const std::vector<std::uint32_t>& sizes, std::uint32_t num_docs);

template <class Child, ScoreMode Mode>
class BufferedUnion final : public Scorer {
 public:
  // Stands on the first doc of the union, or TERMINATED when every child is exhausted.
  // `start` is the value every ScoreSum slot starts from.
  BufferedUnion(std::vector<Child> children, Score start, std::uint32_t num_docs) : num_docs_(num_docs) {
    for (Child& child : children) {
      if (as_scorer(child).doc() != TERMINATED) {
        children_.push_back(std::move(child));
      } else {
        released_.keep(as_scorer(child));
      }
    }
    if constexpr (Mode::kSums) {
      slots_.fill(start);
      // Slots that still hold a nonzero start are not all behind set bits; the first far seek
      // clears them all.
      slots_untracked_ = std::bit_cast<std::uint32_t>(start) != 0;
    }
    if (refill()) {
      advance();
    } else {
      doc_ = TERMINATED;
    }
  }

  KindTag kind_tag() const override { return KindTag::of<BufferedUnion>(); }

  DocId advance() override {
    for (;;) {
      if (pop_from_window()) return doc_;
      if (!refill()) return doc_ = TERMINATED;
    }
  }

  DocId seek(DocId target) override {
    if (doc_ >= target) return doc_;
    const std::uint32_t gap = target - window_start_;
    if (gap < kUnionWindow) {
      const std::size_t target_word = gap / 64;
      if (cursor_ < target_word) {
        clear_words(cursor_, target_word);
        cursor_ = target_word;
      }
      DocId current = advance();
      while (current < target) current = advance();
      return current;
    }
    if constexpr (Mode::kSums) {
      if (slots_untracked_) {
        slots_.fill(0.0f);
        slots_untracked_ = false;
      }
    }
    clear_words(cursor_, kUnionWords);
    for (std::size_t i = 0; i < children_.size();) {
      auto& child = as_scorer(children_[i]);
      if (child.doc() < target && child.seek(target) == TERMINATED) {
        release(i);
      } else {
        ++i;
      }
    }
    if (!refill()) return doc_ = TERMINATED;
    return advance();
  }

  SeekExactResult seek_exact(DocId target) override {
    if (target > kLastPossibleDoc) return {true, target};
    const DocId current = doc_ < target ? seek(target) : doc_;
    return {current != target, current};
  }

  // Docs only: the scores of the docs passed over are dropped, and the doc it stops on keeps its
  // score.
  std::size_t fill_buffer(DocBuffer& buffer) override {
    if (doc_ == TERMINATED) return 0;
    buffer[0] = doc_;
    std::size_t n = 1;
    for (;;) {
      if (cursor_ >= kUnionWords) {
        if (!refill()) {
          doc_ = TERMINATED;
          return n;
        }
      }
      std::uint64_t& word = words_[cursor_];
      while (word != 0) {
        const std::uint32_t delta = static_cast<std::uint32_t>(64 * cursor_) + std::countr_zero(word);
        word &= word - 1;
        doc_ = window_start_ + delta;
        const Score score = take_slot(delta);
        if (n == DOC_BUFFER_LEN) {
          score_ = score;
          return n;
        }
        buffer[n++] = doc_;
      }
      ++cursor_;
    }
  }

  DocId doc() const override { return doc_; }

  std::uint32_t size_hint() const override {
    std::vector<std::uint32_t> sizes;
    sizes.reserve(children_.size());
    for (const Child& child : children_) sizes.push_back(as_scorer(child).size_hint());
    return union_size_estimate(sizes, num_docs_);
  }

  std::uint64_t cost() const override {
    std::uint64_t total = 0;
    for (const Child& child : children_) total += as_scorer(child).cost();
    return total;
  }

  // Counts whole words of the bit set; the union is used up afterwards.
  std::uint32_t count_including_deleted() override {
    if (doc_ == TERMINATED) return 0;
    std::uint32_t count = 1;
    for (;;) {
      for (std::size_t w = cursor_; w < kUnionWords; ++w) count += std::popcount(words_[w]);
      words_.fill(0);
      cursor_ = 0;
      if (!refill()) break;
    }
    cursor_ = kUnionWords;
    doc_ = TERMINATED;
    return count;
  }

  Score score() override { return score_; }

  const EngineError* failure() const override {
    if (const EngineError* found = released_.get()) return found;
    return first_failure_in(children_);
  }

 private:
  using Slots = std::conditional_t<Mode::kSums, std::array<Score, kUnionWindow>, std::array<Score, 0>>;

  // Pops the next doc of the window into doc_ and score_; false when the window is used up.
  bool pop_from_window() {
    for (; cursor_ < kUnionWords; ++cursor_) {
      std::uint64_t& word = words_[cursor_];
      if (word == 0) continue;
      const std::uint32_t delta = static_cast<std::uint32_t>(64 * cursor_) + std::countr_zero(word);
      word &= word - 1;
      doc_ = window_start_ + delta;
      score_ = take_slot(delta);
      return true;
    }
    return false;
  }

  // The doc's summed score, its slot back at 0 (ScoreSum); 1 with ScoreNone.
  Score take_slot(std::uint32_t delta) {
    if constexpr (Mode::kSums) {
      const Score sum = slots_[delta];
      slots_[delta] = 0.0f;
      return sum;
    } else {
      return 1.0f;
    }
  }

  // Clears the bit set's words [from, to) and their slots (ScoreSum). A slot holds a sum only
  // while its bit is set (popping a doc zeroes its slot), so clearing the slots of set bits is
  // enough once no slot holds the start value. Words before the cursor are always 0.
  void clear_words(std::size_t from, std::size_t to) {
    if constexpr (Mode::kSums) {
      if (slots_untracked_) std::fill(slots_.begin() + 64 * from, slots_.begin() + 64 * to, 0.0f);
    }
    for (std::size_t w = from; w < to; ++w) {
      std::uint64_t word = words_[w];
      if (word == 0) continue;
      words_[w] = 0;
      if constexpr (Mode::kSums) {
        for (; word != 0; word &= word - 1) slots_[64 * w + std::countr_zero(word)] = 0.0f;
      }
    }
  }

  // Drains every child into the next window, which starts at the smallest current doc; false
  // when no child is left.
  bool refill() {
    if (children_.empty()) return false;
    DocId smallest = TERMINATED;
    for (const Child& child : children_) smallest = std::min(smallest, as_scorer(child).doc());
    window_start_ = smallest;
    cursor_ = 0;
    doc_ = smallest;
    const DocId window_end = window_start_ + kUnionWindow;
    for (std::size_t i = 0; i < children_.size();) {
      auto& child = as_scorer(children_[i]);
      const DocId current = child.doc();
      if (current >= window_end) {
        ++i;
        continue;
      }
      const std::uint32_t delta = current - window_start_;
      words_[delta / 64] |= std::uint64_t{1} << (delta % 64);
      if constexpr (Mode::kSums) slots_[delta] = child.score() + slots_[delta];
      if (child.advance() == TERMINATED) release(i);
    }
    return true;
  }

  // Releases the child at index i; the last child takes its place.
  void release(std::size_t i) {
    released_.keep(as_scorer(children_[i]));
    if (i + 1 != children_.size()) children_[i] = std::move(children_.back());
    children_.pop_back();
  }

  std::vector<Child> children_;
  std::array<std::uint64_t, kUnionWords> words_{};
  [[no_unique_address]] Slots slots_{};
  bool slots_untracked_ = false;  // some slot without a set bit may be nonzero
  std::size_t cursor_ = kUnionWords;
  DocId window_start_ = 0;
  DocId doc_ = 0;
  Score score_ = 0.0f;
  std::uint32_t num_docs_;
  ReleasedFailure released_;
};

// The union over the children, standing on its first doc.
template <ScoreMode Mode, class Child>
std::unique_ptr<BufferedUnion<Child, Mode>> build_union(std::vector<Child> children, const ScoreFactory& score_factory,
                                                        std::uint32_t num_docs) {
  Score start = 0.0f;
  if constexpr (Mode::kSums) start = score_factory();
  return std::make_unique<BufferedUnion<Child, Mode>>(std::move(children), start, num_docs);
}

}  // namespace orvalin

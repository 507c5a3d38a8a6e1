#pragma once
// DocSet: an ordered cursor over the matching doc ids of one segment. A set stands on its
// first doc as soon as it is built, moves only forward, and reports TERMINATED once exhausted,
// on every later call too.
//
// A set that meets damaged index data (a doc id at or beyond its segment's max_doc) stops
// there: it reports TERMINATED from then on and keeps the error in failure(). Whatever drives
// a set to its end asks failure() afterwards and returns the error as the outcome of the
// search; a set made of other sets reports the first failure among them.
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/postings/doc_id.h"
#include "engine/storage/engine_error.h"

namespace orvalin {

class AliveBitSet;

// The number of doc ids that fill_buffer moves at once.
inline constexpr std::size_t DOC_BUFFER_LEN = 64;
using DocBuffer = std::array<DocId, DOC_BUFFER_LEN>;

// The largest target that can be a real document.
inline constexpr DocId kLastPossibleDoc = TERMINATED - 1;

// What seek_exact found: (false, target) when the target is in the set; (true, d) when it is
// not, d being a doc of the set above the target, or TERMINATED.
struct SeekExactResult {
  bool missed = true;
  DocId doc = TERMINATED;
  bool operator==(const SeekExactResult&) const = default;
};

class DocSet {
 public:
  virtual ~DocSet() = default;

  // Moves to the next doc and returns it.
  virtual DocId advance() = 0;
  // Moves to the first doc at or after target, which is not below the current doc. By default
  // advances until there.
  virtual DocId seek(DocId target);
  // Decides whether target is in the set; a target above kLastPossibleDoc answers
  // (true, target) without moving.
  virtual SeekExactResult seek_exact(DocId target);
  // Writes the current doc and the following ones, up to DOC_BUFFER_LEN or TERMINATED, and
  // leaves the set on the doc after the last one written. Returns how many were written.
  virtual std::size_t fill_buffer(DocBuffer& buffer);
  // The current doc, without moving.
  virtual DocId doc() const = 0;
  // An estimate of the number of docs.
  virtual std::uint32_t size_hint() const = 0;
  // An estimate of the cost of iterating; intersections go cheapest first. By default
  // size_hint.
  virtual std::uint64_t cost() const;
  // Consumes the rest of the set, counting the docs that are alive.
  virtual std::uint32_t count(const AliveBitSet& alive);
  // Consumes the rest of the set, counting every doc.
  virtual std::uint32_t count_including_deleted();
  // The damaged data that ended the set early, or null. By default none.
  virtual const EngineError* failure() const { return nullptr; }
};

}  // namespace orvalin

#pragma once
// Children of combining scorers are held either boxed or, for a concrete final scorer type, by
// value. `as_scorer` reaches both the same way; through a value of a final type the calls are
// direct, not virtual.
#include <concepts>
#include <optional>
#include <vector>

#include "engine/query/scorer.h"

namespace orvalin {

inline Scorer& as_scorer(ScorerBox& scorer) { return *scorer; }
inline const Scorer& as_scorer(const ScorerBox& scorer) { return *scorer; }
template <std::derived_from<Scorer> T>
T& as_scorer(T& scorer) {
  return scorer;
}
template <std::derived_from<Scorer> T>
const T& as_scorer(const T& scorer) {
  return scorer;
}

// Moves the set to the first doc at or after target unless it already stands there or beyond,
// and returns where it stands.
template <class S>
DocId reach(S& docs, DocId target) {
  const DocId current = docs.doc();
  return current < target ? docs.seek(target) : current;
}

// Whether target is in the set, as seek_exact answers it; a concrete type is sought directly.
template <class S>
SeekExactResult probe(S& docs, DocId target) {
  if constexpr (std::same_as<S, Scorer>) {
    return docs.seek_exact(target);
  } else {
    if (target > kLastPossibleDoc) return {true, target};
    const DocId reached = reach(docs, target);
    return {reached != target, reached};
  }
}

// The damaged data that ended the first child, of those given in order, that has one, or null.
template <class... Children>
const EngineError* first_failure(const Children&... children) {
  const EngineError* found = nullptr;
  ((found = found != nullptr ? found : as_scorer(children).failure()), ...);
  return found;
}
template <class Child>
const EngineError* first_failure_in(const std::vector<Child>& children) {
  for (const Child& child : children) {
    if (const EngineError* failure = as_scorer(child).failure()) return failure;
  }
  return nullptr;
}

// The first failure of the children that a combining scorer has already released, so that it
// can still report it once they are gone.
class ReleasedFailure {
 public:
  void keep(const DocSet& released) {
    if (!error_ && released.failure() != nullptr) error_ = *released.failure();
  }
  const EngineError* get() const { return error_ ? &*error_ : nullptr; }

 private:
  std::optional<EngineError> error_;
};

}  // namespace orvalin

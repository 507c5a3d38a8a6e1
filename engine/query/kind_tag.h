#pragma once
// KindTag: a constant per concrete query or scorer type, so that builders can recognise a
// concrete type inside a list of boxed ones and take it out of its box.
//
//   if (auto* term = kind_cast<TermScorer>(*scorer)) ...        // a view, or null
//   std::unique_ptr<TermScorer> owned = kind_take<TermScorer>(scorer);  // moved out, or null
#include <memory>

namespace orvalin {

class KindTag {
 public:
  // The tag of T: the address of a variable that exists once per type in the program.
  template <class T>
  static KindTag of() {
    static const char marker = 0;
    return KindTag(&marker);
  }
  bool operator==(const KindTag&) const = default;

 private:
  explicit KindTag(const void* marker) : marker_(marker) {}
  const void* marker_;
};

// `object` as T when its kind tag is T's, else null. Base must offer kind_tag().
template <class T, class Base>
T* kind_cast(Base& object) {
  return object.kind_tag() == KindTag::of<T>() ? static_cast<T*>(&object) : nullptr;
}
template <class T, class Base>
const T* kind_cast(const Base& object) {
  return object.kind_tag() == KindTag::of<T>() ? static_cast<const T*>(&object) : nullptr;
}

// Moves the object out of `owner` as a T when its kind tag is T's; otherwise leaves `owner` as
// it is and gives null.
template <class T, class Base>
std::unique_ptr<T> kind_take(std::unique_ptr<Base>& owner) {
  if (owner == nullptr || owner->kind_tag() != KindTag::of<T>()) return nullptr;
  return std::unique_ptr<T>(static_cast<T*>(owner.release()));
}

}  // namespace orvalin

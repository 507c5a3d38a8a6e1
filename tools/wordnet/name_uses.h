#pragma once
// How the database's glosses and examples use each capitalised noun of the database: every use
// that ends a noun phrase, and those after "the". A name used mostly after "the" takes it ("the
// Beaufort scale", "the Federal Reserve System", "the Bible"); one used bare keeps none
// ("Canberra", "Congress"); "the" before an adjective before the name counts too ("the
// central Sierra Nevada"), but for a name of one word only when it is used after "the" alone as
// well. An adjective without "the" before a name is the glosses' clipped style ("native to
// southeastern United States") where they write "the" before such a phrase too, and tells nothing
// then. A use followed by another noun names something else ("the Bible Belt", "a May apple
// plant") and is not counted. A name the glosses never use is read as the
// names of its head are ("Namib Desert" as "the Gobi Desert", "Jersey City" as "Kansas City";
// "Church of the Brethren" as "the Church of England").
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "tools/wordnet/wordnet_files.h"

namespace tolvaran::wordnet {

class NameUses {
 public:
  explicit NameUses(const Dictionary& dictionary);

  // Whether the glosses use the capitalised noun `name` (as written) after "the" in more than
  // half of its uses, or, when they never use it, in more than half of the uses of the names
  // with its head; none when neither is used.
  // A use right after another capitalised word ("the Army National Guard") belongs to a longer
  // name, but to a person's own name ("Sinclair Lewis") when `person`.
  // A name used fewer than three times is read together with the longer names it heads, when
  // `with_longer_names` ("Ireland and Hebrides" beside "the Inner Hebrides", "the Outer
  // Hebrides").
  std::optional<bool> takes_the(std::string_view name, bool person = false, bool with_longer_names = true) const;

  // Whether the glosses, opening a clause with `name` (as written, "the" before it or not), go on
  // with "are", "were" or "have" more often than with "is", "was" or "has" ("the Azores are
  // strategically located"); none when they do neither.
  std::optional<bool> takes_plural_verb(std::string_view name) const;

 private:
  struct Uses {
    std::uint32_t all = 0;
    std::uint32_t definite = 0;                  // right after "the"
    std::uint32_t definite_after_adjective = 0;  // after "the" and an adjective
    std::uint32_t after_a_name = 0;  // right after another capitalised word
    std::uint32_t after_bare_adjective = 0;  // after an adjective without "the"
    std::uint32_t plural_verb = 0;           // right before "are", "were", "have"
    std::uint32_t singular_verb = 0;         // right before "is", "was", "has"
  };
  std::unordered_map<std::string, Uses> uses_;  // every capitalised noun of the database
  std::unordered_map<std::string, Uses> heads_;  // the uses of the names of several words, by head
  std::size_t longest_ = 1;                     // the most words of one name
};

}  // namespace tolvaran::wordnet

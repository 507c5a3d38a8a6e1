#pragma once
// How WordNet's pointer symbols become module relations: the relation name, the phrases that
// express it, and the template of the one plain English statement each fact carries.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tolvaran::wordnet {

struct RelationInfo {
  std::string_view name;
  std::span<const std::string_view> surfaces;
};

// How a side of a statement takes its article: the noun's own (kOwn); none, as stuff (kStuff:
// what a thing contains, "Tea contains caffeine"); none where what holds a substance is a food or
// a substance itself, else its own (kHolder: "Taro is a substance in poi", "in an olive tree");
// as one item of a class (kClass: "classed as a colloquialism"); or as a name, bare or after "the"
// and one thing, never counted (kName: a field or a region, "used in the United Kingdom",
// "Performing arts is a field"; the uses that count "law" are of the rule, not of the field).
enum class SideReading : std::uint8_t { kOwn, kStuff, kHolder, kClass, kName };

// Statement placeholders: {S} the subject as a phrase with its article ("A dog", "To run"),
// {s} the same without the capital, {Sw} / {sw} the bare subject word, {o} / {ow} the same for
// the object, {sp} / {op} the part of speech ("noun", "verb", "adjective", "adverb").
// A noun whose count nothing tells (Article::kUntold) is named as a word where the rule has a
// form for it, which needs no article: `named_subject` when the subject is such a noun,
// `named_object` when the object is; empty where there is none, and the noun is then counted.
struct PointerRule {
  std::string_view relation;
  std::string_view statement;
  std::string_view named_subject = {};
  std::string_view named_object = {};
  // How each side takes its article (SideReading).
  SideReading subject = SideReading::kOwn;
  SideReading object = SideReading::kOwn;
};

// Every relation the builder may write, in the module's relation order.
std::span<const RelationInfo> relations();

// The rule for a pointer symbol whose synset has part of speech `pos` (n, v, a, s, r); none
// for a symbol the builder does not know.
std::optional<PointerRule> pointer_rule(std::string_view symbol, char pos);

}  // namespace tolvaran::wordnet

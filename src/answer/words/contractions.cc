#include "src/answer/words/contractions.h"

#include <array>

#include "base/text/unicode.h"
#include "src/answer/words/function_words.h"
#include "src/answer/words/word_classes.h"
#include "src/answer/words/word_list_tests.h"
#include "src/modules/tokenizer.h"

namespace tolvaran {
namespace {

constexpr char32_t kApostrophe = U'\'';
constexpr char32_t kRightSingleQuote = U'\u2019';

constexpr auto kPieces = std::to_array<std::string_view>({"s", "t", "d", "m", "ll", "re", "ve"});
// Words whose "'s" is "is" ("what's", "it's"); after any other word it is a possessive.
constexpr auto kIsContractors = std::to_array<std::string_view>(
    {"what", "who", "where", "when", "why", "how", "which", "that", "there", "here", "it", "he", "she"});
// Words whose "'re" is "are" ("what're", "they're").
constexpr auto kAreContractors = std::to_array<std::string_view>(
    {"what", "who", "where", "when", "why", "how", "which", "there", "they", "we", "you"});
// "isn't", "doesn't", ...: the word without its "n" before "not".
constexpr auto kNotAuxiliaries = std::to_array<std::string_view>(
    {"do", "does", "did", "is", "are", "was", "were", "has", "have", "had", "could", "should", "would", "must",
     "need", "might"});
// "n't" forms whose auxiliary is not the word without its "n".
struct IrregularNegation {
  std::string_view word;
  std::string_view auxiliary;
};
constexpr auto kIrregularNegations = std::to_array<IrregularNegation>(
    {{"can", "can"}, {"won", "will"}, {"shan", "shall"}});

// Contractions typed without their apostrophe ("whats", "cant", "im"), and "because" clipped
// ("cos"), each with what it reads.
// Only forms that are no words of their own: "wont", "ill", "well", "its" and "hes" are left.
struct BareContraction {
  std::string_view word;
  std::string_view auxiliary;  // what the word reads as, before any "not"
  bool negated;
};
constexpr auto kBareContractions = std::to_array<BareContraction>({
    {"whats", "what is", false},   {"im", "i", false},             {"ive", "i", false},
    {"cant", "can", true},         {"dont", "do", true},           {"doesnt", "does", true},
    {"didnt", "did", true},        {"isnt", "is", true},           {"arent", "are", true},
    {"shouldnt", "should", true},  {"couldnt", "could", true},     {"wouldnt", "would", true},
    {"hows", "how is", false},     {"wheres", "where is", false},  {"whos", "who is", false},
    // "because" clipped as people type it.
    {"cos", "because", false},     {"coz", "because", false},      {"cuz", "because", false},
});

// An opening "can't" asks the plain question only when its subject follows ("can't i take ...");
// "cant sleep, what helps" says what the asker cannot do, with the "i" left out.
using function_words::kCan;
// Besides the pronouns of people and the possessives, the words that open a subject.
constexpr auto kOtherSubjectOpeners =
    std::to_array<std::string_view>({"it", "a", "an", "the", "this", "that", "these", "those"});

bool is_apostrophe(char32_t c) { return c == kApostrophe || c == kRightSingleQuote; }

// The word that starts at or after `pos` in `text`, past spaces; empty when a mark ends the clause
// first ("cant, ...") or the text ends.
std::string_view next_word_of(std::string_view text, std::size_t pos) {
  while (pos < text.size() && text[pos] == ' ') ++pos;
  std::size_t end = pos;
  while (end < text.size() && text[end] >= 'a' && text[end] <= 'z') ++end;
  return text.substr(pos, end - pos);
}

// Whether an opening negated auxiliary asks the plain question: any but "can", and "can" when
// its subject follows.
bool drops_opening_not(std::string_view auxiliary, std::string_view text, std::size_t after) {
  if (auxiliary != kCan) return true;
  const std::string_view next = next_word_of(text, after);
  return in_word_list(next, word_classes::kPersonPronouns) || in_word_list(next, word_classes::kOtherPeoplePronouns) ||
         in_word_list(next, word_classes::kPossessiveDeterminers) || in_word_list(next, kOtherSubjectOpeners);
}

// Replaces the word that ends `out` when it is a bare contraction.
void expand_bare_contraction(std::string& out, std::size_t word_start, bool opens_question, std::string_view text,
                              std::size_t after) {
  const std::string_view word = std::string_view(out).substr(word_start);
  for (const BareContraction& contraction : kBareContractions) {
    if (word != contraction.word) continue;
    std::string expanded(contraction.auxiliary);
    if (contraction.negated && !(opens_question && drops_opening_not(contraction.auxiliary, text, after)))
      expanded += " not";
    out.replace(word_start, out.size() - word_start, expanded);
    return;
  }
}

// The word that `word` and `piece` contract from; the word alone when the piece adds nothing
// that a question is analysed on. A question opening with a negated auxiliary ("isn't a
// tomato a fruit") asks what the plain one asks, so `opens_question` drops its "not".
std::string expand(std::string_view word, std::string_view piece, bool opens_question, std::string_view text,
                   std::size_t after) {
  std::string out(word);
  if (piece == "s" && in_word_list(word, kIsContractors)) return out + " is";
  if (piece == "re" && in_word_list(word, kAreContractors)) return out + " are";
  if (piece == "t" && word.ends_with('n')) {
    std::string_view auxiliary;
    for (const IrregularNegation& irregular : kIrregularNegations)
      if (word == irregular.word) auxiliary = irregular.auxiliary;
    const std::string_view stem = word.substr(0, word.size() - 1);
    if (auxiliary.empty() && in_word_list(stem, kNotAuxiliaries)) auxiliary = stem;
    if (!auxiliary.empty())
      return std::string(auxiliary) + (opens_question && drops_opening_not(auxiliary, text, after) ? "" : " not");
  }
  return out;
}

struct Character {
  char32_t code_point;
  std::size_t length;
};

Character character_at(std::string_view text, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) return {lead, 1};
  const DecodedChar decoded = decode_utf8(text, pos);
  return {decoded.code_point, decoded.length};
}

// The contraction piece that starts at `pos`, when it ends a word there; empty otherwise.
std::string_view piece_at(std::string_view text, std::size_t pos) {
  std::size_t end = pos;
  while (end < text.size() && text[end] >= 'a' && text[end] <= 'z') ++end;
  if (end == pos) return {};
  if (end < text.size() && is_word_character(character_at(text, end).code_point)) return {};
  const std::string_view piece = text.substr(pos, end - pos);
  return in_word_list(piece, kPieces) ? piece : std::string_view{};
}

}  // namespace

std::string resolve_contractions(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  bool in_word = false;
  std::size_t word_start = 0;  // in `out`, of the word being copied
  std::size_t words = 0;       // words begun so far
  std::size_t pos = 0;
  while (pos < text.size()) {
    const Character c = character_at(text, pos);
    if (in_word && is_apostrophe(c.code_point)) {
      const std::string_view piece = piece_at(text, pos + c.length);
      if (!piece.empty()) {
        const std::string word = out.substr(word_start);
        out.resize(word_start);
        out += expand(word, piece, words == 1, text, pos + c.length + piece.size());
        pos += c.length + piece.size();
        in_word = false;
        continue;
      }
    }
    const bool word = is_word_character(c.code_point);
    if (word && !in_word) {
      word_start = out.size();
      ++words;
    }
    if (!word && in_word) expand_bare_contraction(out, word_start, words == 1, text, pos);
    in_word = word;
    out.append(text.substr(pos, c.length));
    pos += c.length;
  }
  if (in_word) expand_bare_contraction(out, word_start, words == 1, text, pos);
  return out;
}

}  // namespace tolvaran

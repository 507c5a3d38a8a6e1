/*
 * Turns a phrase into other wordings of the form "<owned> of <owner>". Phrases with a function
 * word other than "of" are turned away first, then the place of "of" decides which patterns apply,
 * and their results are appended in the order a caller should try them.
 */
#include "src/answer/entities/reworded_phrases.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "src/answer/words/function_words.h"
#include "src/answer/words/question_tokens.h"
#include "src/answer/words/word_forms.h"
#include "src/modules/tokenizer.h"

namespace tolvaran {
namespace {

using function_words::kOf;
constexpr std::size_t kLongestOwnerPhrase = 3;
constexpr std::size_t kShortestKindPhrase = 4;

// The text is built from copies first, since both sides are moved into the result afterwards.
Rewording owned_by(std::string owned, std::string owner, std::string left_out = {}) {
  std::string text = owned;
  ((text += ' ') += kOf) += ' ';
  text += owner;
  return {std::move(text), std::move(left_out), std::move(owned), std::move(owner)};
}

bool only_content_words_and_of(std::span<const std::string> words) {
  return std::none_of(words.begin(), words.end(),
                      [](const std::string& word) { return word != kOf && is_stopword(word); });
}

}  // namespace

// The test for a missing "of" precedes those on its neighbours, so nothing steps past the end.
bool is_owned_phrase(std::span<const std::string> words) {
  const auto of = std::find(words.begin(), words.end(), kOf);
  return only_content_words_and_of(words) && of != words.end() && of != words.begin() && of + 1 != words.end() &&
         std::find(of + 1, words.end(), kOf) == words.end();
}

std::vector<Rewording> reword_phrase(std::span<const std::string> words) {
  std::vector<Rewording> out;
  if (words.size() < 2 || !only_content_words_and_of(words)) return out;
  const auto of = std::find(words.begin(), words.end(), kOf);
  if (of == words.end() && words.size() <= kLongestOwnerPhrase) {
    // "japans capital city" gives "capital city of japans", then "capital of japans" leaving out
    // "city"; each further form of the first word repeats both.
    std::vector<std::string> owners{words[0]};
    for (std::string& form : add_word_forms(words[0])) owners.push_back(std::move(form));
    for (const std::string& owner : owners) {
      out.push_back(owned_by(join_tokens(words.subspan(1)), owner));
      if (words.size() == kLongestOwnerPhrase) out.push_back(owned_by(words[1], owner, words[2]));
    }
  }
  if (is_owned_phrase(words)) {
    const auto at = static_cast<std::size_t>(of - words.begin());
    out.push_back(owned_by(join_tokens(words.first(at)), join_tokens(words.subspan(at + 1))));
  }
  // "capital city of japan" has already given itself above; here it adds "capital of japan",
  // leaving out "city". Four words guarantee an owner after "of".
  if (words.size() >= kShortestKindPhrase && words[2] == kOf && words[1] != kOf)
    out.push_back(owned_by(words[0], join_tokens(words.subspan(3)), words[1]));
  return out;
}

}  // namespace tolvaran

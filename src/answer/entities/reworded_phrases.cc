#include "src/answer/entities/reworded_phrases.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "src/answer/words/question_tokens.h"
#include "src/answer/words/word_forms.h"
#include "src/modules/tokenizer.h"

namespace tolvaran {
namespace {

constexpr std::string_view kOfWord = "of";
constexpr std::size_t kLongestOwnerPhrase = 3;
constexpr std::size_t kShortestKindPhrase = 4;

std::string owned_by(std::string_view owned, std::string_view owner) {
  std::string text(owned);
  ((text += ' ') += kOfWord) += ' ';
  text += owner;
  return text;
}

}  // namespace

std::vector<Rewording> reword_phrase(std::span<const std::string> words) {
  std::vector<Rewording> out;
  const bool only_content_words = std::none_of(words.begin(), words.end(), [](const std::string& word) {
    return word != kOfWord && is_stopword(word);
  });
  if (words.size() < 2 || !only_content_words) return out;
  const bool has_of = std::find(words.begin(), words.end(), kOfWord) != words.end();
  if (!has_of && words.size() <= kLongestOwnerPhrase) {
    std::vector<std::string> owners{words[0]};
    for (std::string& form : add_word_forms(words[0])) owners.push_back(std::move(form));
    for (const std::string& owner : owners) {
      out.push_back({owned_by(join_tokens(words.subspan(1)), owner), {}});
      if (words.size() == kLongestOwnerPhrase) out.push_back({owned_by(words[1], owner), words[2]});
    }
  }
  if (words.size() >= kShortestKindPhrase && words[2] == kOfWord && words[1] != kOfWord)
    out.push_back({words[0] + ' ' + join_tokens(words.subspan(2)), words[1]});
  return out;
}

}  // namespace tolvaran

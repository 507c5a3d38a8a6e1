#pragma once
// The tokens a question is analysed on, and phrases joined from tokens.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tolvaran {

// Questions are analysed on their first 96 tokens; the rest are ignored.
inline constexpr std::size_t kQuestionTokenLimit = 96;

// The first kQuestionTokenLimit tokens of the question: the tokenizer's lower-cased words once
// its contractions are resolved (resolve_contractions).
std::vector<std::string> question_tokens(std::string_view question);

// All the words of the question, read as question_tokens reads them.
std::vector<std::string> question_words(std::string_view question);

// The tokens joined with single spaces.
std::string join_tokens(std::span<const std::string> tokens);

}  // namespace tolvaran

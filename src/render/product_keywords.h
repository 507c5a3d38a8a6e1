#pragma once
// The keyword rules that the catalogue build applies to titles and product types and that
// product matching applies to questions, so that both sides reduce words the same way.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tolvaran {

// The keyword stopwords: question and function words, request words, store and packaging
// words, and the catalogue's brand words (compiled in from assets/catalogue_brand_words.txt).
std::span<const std::string_view> keyword_stopwords();
bool is_keyword_stopword(std::string_view word);  // exact, case-sensitive

// The keywords of `text`, lower case, in text order, duplicates kept: the tokenizer's words
// without keyword stopwords, mostly-digit numbers and single characters, except the letter
// that directly follows a word beginning with "vitamin".
std::vector<std::string> extract_keywords(std::string_view text);

}  // namespace tolvaran

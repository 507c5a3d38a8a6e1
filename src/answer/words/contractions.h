#pragma once
// Contractions in a question. The tokenizer splits words at the apostrophe, which would leave
// pieces such as the "s" of "what's" or the "t" of "don't" as words of their own that name
// nothing (the letter S, the letter T). Before a question is split, "what's" reads "what is",
// "don't" reads "do not", and any other such piece ("john's", "i'm", "we'll") is dropped. The
// same contractions typed without their apostrophe read so too ("whats", "cant", "im").
#include <string>
#include <string_view>

namespace tolvaran {

// The lower-cased `question` with its contractions resolved. An apostrophe is U+0027 or the
// right single quotation mark U+2019; it contracts only between a word and one of the pieces
// s, t, d, m, ll, re, ve that ends a word. Every other character is kept as it is.
std::string resolve_contractions(std::string_view lowered_question);

}  // namespace tolvaran

#pragma once
// Whether a question asks about risks by its wording alone: whether something is safe, harms or
// has side effects, and the other ways people ask it: whether it can be taken with something
// else, in a state or by a child ("can I take x with y", "x and y together", "while on x",
// "during pregnancy", "can kids take x", "is it ok to"), whether to avoid it or not take it,
// whether it interacts, can be mixed or causes problems, and whether one can take too much of
// it. Its answer leads with cautions and suggests no products.
#include <span>
#include <string>

namespace tolvaran {

// Reads the question's lower-cased tokens (question_tokens).
bool asks_about_risk(std::span<const std::string> tokens);

// Whether the words name a state in which something is taken ("pregnancy", "pregnant"), those
// who take it ("kids") or medicines in general ("any medicine"), not the thing taken: a question
// about risks asks about the other subject.
bool is_risk_circumstance(std::span<const std::string> words);

// Whether the words name medicines in general ("any medicine", "what medications"):
// whether something goes with them is answered by the cautions about particular ones, not by a
// statement that names the word.
bool names_medicines(std::span<const std::string> words);

// Whether the words are only a way of asking about risks ("too much", "together", "interact",
// "ok"), not a thing asked about: a dictionary may know them as words of their own.
bool is_risk_wording(std::span<const std::string> words);

}  // namespace tolvaran

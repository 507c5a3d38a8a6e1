/*
 * Cuts a gloss at its first double quote into definition and examples, and compares a definition
 * with the word it defines. Both comparisons split text with the same split_words and ignore ASCII
 * case, so they agree on what a word is. Matching is on whole words without stemming: "apple" does
 * not match "apples".
 */
#include "tools/wordnet/gloss_text.h"

#include <algorithm>
#include <array>

#include "base/text/ascii.h"
#include "src/modules/tokenizer.h"

namespace tolvaran::wordnet {
namespace {

// Words that glosses use to frame a definition ("of or relating to", "in a manner", "cause to
// become") rather than to say what sets a sense apart, beside the shared stopwords.
constexpr auto kGlossFillers = std::to_array<std::string_view>(
    {"someone",  "something", "somebody", "one",     "ones",     "especially", "usually", "often",   "also",
     "very",     "etc",       "e.g",      "i.e",     "used",     "other",      "more",    "less",    "most",
     "all",      "each",      "another",  "into",    "out",      "up",         "down",    "off",     "over",
     "under",    "through",   "around",   "toward",  "towards",  "upon",       "onto",    "within",  "without",
     "between",  "among",     "across",   "along",   "against",  "after",      "before",  "beyond",  "during",
     "away",     "back",      "like",     "relating", "related", "pertaining", "characteristic", "having",
     "being",    "make",      "makes",    "cause",   "become",   "manner",     "state",   "act",     "way"});

// Bytes outside ASCII are not word bytes, so an accented letter ends a word.
bool is_word_byte(char c) { return is_ascii_letter_or_digit(c) || c == '-' || c == '\'' || c == '.'; }
bool is_edge_mark(char c) { return c == '-' || c == '\'' || c == '.'; }

// The words are views into the text, which must outlive them.
std::vector<std::string_view> split_words(std::string_view text) {
  std::vector<std::string_view> words;
  for (std::size_t i = 0; i < text.size();) {
    if (!is_word_byte(text[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && is_word_byte(text[end])) ++end;
    std::string_view word = text.substr(i, end - i);
    // The scan moves past the whole run before trimming, so trimmed marks are not visited again.
    i = end;
    // Inner hyphens, apostrophes and dots belong to the word ("flesh-eating", "e.g"); outer ones do not.
    while (!word.empty() && is_edge_mark(word.front())) word.remove_prefix(1);
    while (!word.empty() && is_edge_mark(word.back())) word.remove_suffix(1);
    // Drops numbers such as "1990" and runs made only of marks, which trimming leaves empty;
    // "20th" stays because it has letters.
    if (std::any_of(word.begin(), word.end(), is_ascii_letter)) words.push_back(word);
  }
  return words;
}

}  // namespace

std::string gloss_definition(std::string_view gloss) {
  // Without a quote, find returns npos and substr takes the whole gloss. With one, the separator
  // before it is trimmed below.
  std::string_view text = gloss.substr(0, gloss.find('"'));
  while (!text.empty() && (text.back() == ' ' || text.back() == ';')) text.remove_suffix(1);
  return std::string(text);
}

// The result keeps its opening quote and is a view into the gloss, so it is valid only as long as
// the gloss's storage.
std::string_view gloss_examples(std::string_view gloss) {
  const std::size_t quote = gloss.find('"');
  return quote == std::string_view::npos ? std::string_view() : gloss.substr(quote);
}

// Words come out in the definition's order and in the spelling of their first occurrence, while
// the lowered key serves only for comparing. Parts of the defined word itself are left out, as
// they say nothing new about it.
std::vector<std::string> distinguishing_words(std::string_view definition, std::string_view word) {
  std::vector<std::string> own;
  for (const std::string_view part : split_words(word)) own.push_back(ascii_lowered(part));
  std::vector<std::string> seen;
  std::vector<std::string> out;
  for (const std::string_view candidate : split_words(definition)) {
    const std::string key = ascii_lowered(candidate);
    // The filler list is in lower case and without outer dots ("e.g"), matching the form a key has
    // after splitting and lowering.
    if (is_stopword(key) || std::find(kGlossFillers.begin(), kGlossFillers.end(), key) != kGlossFillers.end()) continue;
    if (std::find(own.begin(), own.end(), key) != own.end()) continue;
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
    seen.push_back(key);
    out.emplace_back(candidate);
  }
  return out;
}

// Every part of the word must occur in the definition, in any order and with other words between:
// "tree like an oak" restates "oak tree".
bool restates(std::string_view definition, std::string_view word) {
  const std::vector<std::string_view> wanted = split_words(word);
  // A word without letters splits into nothing, and all_of over an empty range would be true, so
  // this case is answered first.
  if (wanted.empty()) return false;
  const std::vector<std::string_view> held = split_words(definition);
  return std::all_of(wanted.begin(), wanted.end(), [&held](std::string_view w) {
    return std::any_of(held.begin(), held.end(), [w](std::string_view h) { return equals_ignoring_ascii_case(h, w); });
  });
}

}  // namespace tolvaran::wordnet

#include "tools/wordnet/tautology.h"

#include <algorithm>
#include <vector>

#include "base/text/ascii.h"

namespace tolvaran::wordnet {
namespace {

constexpr std::string_view kRelatedInForm = "RELATED_IN_FORM";
constexpr std::string_view kAntonymOf = "ANTONYM_OF";

// Words split at spaces only: "cross-dress" is a word of its own, not "dress" repeated.
std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> words;
  while (!text.empty()) {
    const std::size_t space = text.find(' ');
    if (space != 0) words.push_back(text.substr(0, space));
    if (space == std::string_view::npos) break;
    text.remove_prefix(space + 1);
  }
  return words;
}

bool has_word(const std::vector<std::string_view>& words, std::string_view word) {
  return std::any_of(words.begin(), words.end(), [word](std::string_view w) { return equals_ignoring_ascii_case(w, word); });
}

bool has_all_words(const std::vector<std::string_view>& words, const std::vector<std::string_view>& wanted) {
  return std::all_of(wanted.begin(), wanted.end(), [&words](std::string_view w) { return has_word(words, w); });
}

bool same_words(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), equals_ignoring_ascii_case);
}

// Adjective satellites are adjectives.
bool same_pos(char a, char b) { return a == b || (a == 's' && b == 'a') || (a == 'a' && b == 's'); }

}  // namespace

bool is_tautology(std::string_view relation, LinkSide subject, LinkSide object) {
  const auto subject_words = words_of(subject.word);
  const auto object_words = words_of(object.word);
  if (!has_all_words(subject_words, object_words) && !has_all_words(object_words, subject_words)) return false;
  // A word that contains the other is related to it in form by construction.
  if (relation == kRelatedInForm) return true;
  const bool identical = same_words(subject_words, object_words);
  // "Adrenal pertains to adrenal gland" says what the adjective is about; "Abkhaz pertains to
  // Abkhaz" does not.
  if (!same_pos(subject.pos, object.pos)) return identical;
  if (subject.pos == 'n') return false;
  // Two readings of one verb or adjective: only a word with opposite readings is news.
  if (identical) return relation != kAntonymOf;
  // "To sleep late" repeats "to sleep"; "brain dead" is a kind of dead, as compounds go.
  return subject.pos == 'v';
}

}  // namespace tolvaran::wordnet

/*
 * Facts whose statements share their opening or closing words are gathered into one sentence. Each
 * call to fold_fact_into_lines strips a statement to its base text, derives an object prefix and a
 * subject suffix from it, and offers the fact to the builders already in `lines` before opening a
 * new one. An object match is tried over the whole list before a subject match, and the first
 * builder that fits takes the fact, so the outcome depends on the order of the calls. finish_line
 * then consumes a builder and writes the joined list, or the first fact's own text when fewer than
 * two entries were collected.
 */
#include "src/render/line_folding.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "base/text/ascii.h"
#include "base/text/unicode.h"
#include "src/modules/tokenizer.h"

namespace tolvaran {
namespace {

// Tested before an entry is added, so a builder that already holds six takes no further fact on
// that side, and the next one opens a new line.
constexpr std::size_t kMostPerLine = 6;
constexpr std::size_t kShortestPrefixWords = 2;
constexpr std::size_t kShortestRestWords = 2;

// Words after a subject that read correctly after a plural subject as well; besides these, any
// word that does not end in "s".
constexpr std::array<std::string_view, 8> kPluralVerbs = {"are",   "can",   "may",   "were",
                                                          "will",  "might", "could", "should"};
// A side naming several things is never folded.
constexpr std::array<std::string_view, 2> kListWords = {"or", "and"};
constexpr std::string_view kObjectBreakers = ",;";
constexpr std::string_view kSubjectBreakers = ",";

constexpr std::string_view kJoinTwo = "{} and {}";
constexpr std::string_view kJoinComma = ", ";
constexpr std::string_view kJoinLast = " and ";

// Compares whole tokens rather than searching the bytes, so the "and" inside "brandy" does not
// count as a list word.
bool has_list_word(std::string_view text) {
  const std::vector<std::string> words = tokenize(text);
  return std::any_of(words.begin(), words.end(), [](const std::string& w) {
    return std::find(kListWords.begin(), kListWords.end(), w) != kListWords.end();
  });
}

// Words split at White_Space characters.
std::vector<std::string_view> split_at_white_space(std::string_view text) {
  // The words are views into `text`, so they must not outlive the characters it refers to.
  std::vector<std::string_view> words;
  std::size_t pos = 0, start = 0;
  bool in_word = false;
  while (pos < text.size()) {
    const DecodedChar c = decode_utf8(text, pos);
    if (is_white_space(c.code_point)) {
      if (in_word) words.push_back(text.substr(start, pos - start));
      in_word = false;
    } else if (!in_word) {
      start = pos;
      in_word = true;
    }
    pos += c.length;
  }
  // A word that runs to the end of the text meets no white space to close it, so it is added here.
  if (in_word) words.push_back(text.substr(start));
  return words;
}

// The statement without surrounding white space and without final sentence punctuation.
std::string_view base_text(std::string_view statement) {
  std::string_view base = trim_white_space(statement);
  while (!base.empty() && is_sentence_end(base.back())) base.remove_suffix(1);
  // Removing the punctuation can expose white space that stood before it, as in "contains iron .",
  // hence the second trim.
  return trim_white_space(base);
}

// The base text up to the object (ending with the space before it), when the fact may join a
// list of objects.
std::optional<std::string_view> object_prefix_of(std::string_view base, std::string_view object) {
  // An object as long as the whole base would leave no prefix. The strict bound also keeps `cut`
  // at 1 or more, so base[cut - 1] below stays in range.
  if (object.empty() || object.size() >= base.size()) return std::nullopt;
  const std::size_t cut = base.size() - object.size();
  // The space before the object proves that it starts a word: "iron" is not accepted as the tail
  // of "environ".
  if (!equals_ignoring_ascii_case(base.substr(cut), object) || base[cut - 1] != ' ') return std::nullopt;
  const std::string_view prefix = base.substr(0, cut);
  if (split_at_white_space(prefix).size() < kShortestPrefixWords) return std::nullopt;
  if (object.find_first_of(kObjectBreakers) != std::string_view::npos || has_list_word(object)) return std::nullopt;
  return prefix;
}

bool follows_plural(std::string_view word) {
  if (std::find(kPluralVerbs.begin(), kPluralVerbs.end(), word) != kPluralVerbs.end()) return true;
  // "Oranges contain" passes and "Spinach contains" does not, because a singular verb would read
  // wrongly once a second subject is added.
  return !word.ends_with('s');
}

// The base text after the subject (starting with the space after it), when the fact may join a
// list of subjects.
std::optional<std::string_view> subject_suffix_of(std::string_view base, std::string_view subject) {
  if (subject.empty() || subject.size() >= base.size()) return std::nullopt;
  // The strict size check above keeps base[subject.size()] in range. The space makes sure the
  // subject ends at a word boundary.
  if (!equals_ignoring_ascii_case(base.substr(0, subject.size()), subject) || base[subject.size()] != ' ') return std::nullopt;
  const std::string_view rest = base.substr(subject.size());
  const std::vector<std::string> words = tokenize(rest);
  // The size test must come first, since it guarantees that words.front() exists.
  if (words.size() < kShortestRestWords || !follows_plural(words.front())) return std::nullopt;
  if (subject.find_first_of(kSubjectBreakers) != std::string_view::npos || has_list_word(subject)) return std::nullopt;
  return rest;
}

// Ignores ASCII case and keeps the spelling that came first. Callers record the fact's position
// whether or not the text was new, so a line can carry more facts than list entries.
void add_once(std::vector<std::string>& texts, std::string_view text) {
  const bool present =
      std::any_of(texts.begin(), texts.end(), [text](const std::string& t) { return equals_ignoring_ascii_case(t, text); });
  if (!present) texts.emplace_back(text);
}

// Needs at least one text, since an empty list would reach texts.back(). Three texts give "iron,
// calcium and magnesium", with no comma before the last.
std::string join_list(const std::vector<std::string>& texts) {
  if (texts.size() == 1) return texts.front();
  if (texts.size() == 2) return fmt::format(fmt::runtime(kJoinTwo), texts[0], texts[1]);
  std::string joined;
  for (std::size_t i = 0; i + 1 < texts.size(); ++i) {
    if (i > 0) joined.append(kJoinComma);
    joined.append(texts[i]);
  }
  joined.append(kJoinLast);
  joined.append(texts.back());
  return joined;
}

bool is_digit_code_point(char32_t c) { return c >= '0' && c <= '9'; }

// A subject keeps its case when a later word starts with a capital, or its first word has a
// capital or a digit after its first character (Vitamin C, DHA, Omega-3).
bool looks_like_name(std::string_view subject) {
  const std::vector<std::string_view> words = split_at_white_space(subject);
  if (words.empty()) return false;
  // Starts at the second word, because a capital on the first may only mark the start of a
  // sentence. "Vitamin C" is a name through its "C".
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (is_uppercase(decode_utf8(words[i], 0).code_point)) return true;
  }
  const std::string_view first = words.front();
  // Skips the first character for the same reason: "Oranges" has no later capital or digit and
  // gives false, while "DHA" gives true at its "H".
  for (std::size_t pos = decode_utf8(first, 0).length; pos < first.size();) {
    const DecodedChar c = decode_utf8(first, pos);
    if (is_uppercase(c.code_point) || is_digit_code_point(c.code_point)) return true;
    pos += c.length;
  }
  return false;
}

std::string lower_first_character(std::string_view text) {
  if (text.empty()) return {};
  // Takes the length of the whole UTF-8 character, so that a multi-byte first letter is lowered as
  // a unit and not cut apart.
  const std::size_t length = decode_utf8(text, 0).length;
  std::string lowered = to_lower(text.substr(0, length));
  lowered.append(text.substr(length));
  return lowered;
}

}  // namespace

void fold_fact_into_lines(std::vector<LineBuilder>& lines, const CitedFact& fact, std::size_t position) {
  const std::string_view base = base_text(fact.statement);
  const std::string_view object = trim_white_space(fact.object);
  const std::string_view subject = trim_white_space(fact.subject);

  const std::string subject_entity = to_lower(subject);
  const std::string object_entity = to_lower(object);

  const std::optional<std::string_view> prefix = object_prefix_of(base, object);
  if (prefix) {
    const std::string key = to_lower(*prefix);
    for (LineBuilder& line : lines) {
      // A builder that already lists two or more subjects is passed over, because a line may grow
      // on one side only. One started by a fact with both a prefix and a suffix stays open to
      // either kind until its first real addition.
      if (line.objects.size() < kMostPerLine && line.subjects.size() <= 1 && line.object_prefix &&
          line.subject_entity == subject_entity && to_lower(*line.object_prefix) == key) {
        // If the object is already listed, only the position is added. Two facts saying "Spinach
        // contains iron" leave one object and two positions, and finish_line then prints the
        // stored text.
        add_once(line.objects, object);
        line.facts.push_back(position);
        return;
      }
    }
  }
  const std::optional<std::string_view> rest = subject_suffix_of(base, subject);
  if (rest) {
    const std::string key = to_lower(*rest);
    for (LineBuilder& line : lines) {
      // The mirror of the test above: lines listing two or more objects are closed to subjects,
      // and the object entity has to agree as well as the wording.
      if (line.objects.size() <= 1 && line.subjects.size() < kMostPerLine && line.subject_suffix &&
          line.object_entity == object_entity && to_lower(*line.subject_suffix) == key) {
        add_once(line.subjects, subject);
        line.facts.push_back(position);
        return;
      }
    }
  }

  LineBuilder& line = lines.emplace_back();
  if (prefix) {
    line.objects.emplace_back(object);
    // The prefix is a view into the fact's statement, so it is copied to let the builder outlive
    // the fact.
    line.object_prefix = std::string(*prefix);
  }
  if (rest) {
    line.subjects.emplace_back(subject);
    line.subject_suffix = std::string(*rest);
  }
  line.text = clean_line_text(fact.statement);
  line.facts.push_back(position);
  line.subject_entity = subject_entity;
  line.object_entity = object_entity;
}

LayoutLine finish_line(LineBuilder builder) {
  std::string text;
  // Prefix and suffix may both be present, but at most one list has reached two entries, so the
  // order of these branches does not change the result.
  if (builder.object_prefix && builder.objects.size() >= 2) {
    text = clean_line_text(*builder.object_prefix + join_list(builder.objects));
  } else if (builder.subject_suffix && builder.subjects.size() >= 2) {
    std::vector<std::string> adjusted;
    adjusted.reserve(builder.subjects.size());
    // The first subject opens the sentence and keeps its case. Later ones are lowered unless they
    // look like names, giving "Oranges and lemons" but "Oranges and Vitamin C".
    adjusted.push_back(builder.subjects.front());
    for (std::size_t i = 1; i < builder.subjects.size(); ++i) {
      const std::string& subject = builder.subjects[i];
      adjusted.push_back(looks_like_name(subject) ? subject : lower_first_character(subject));
    }
    // The suffix begins with the space that followed the subject, so nothing is inserted between
    // it and the list.
    text = clean_line_text(join_list(adjusted) + *builder.subject_suffix);
  } else {
    text = std::move(builder.text);
  }
  return LayoutLine{std::move(text), std::move(builder.facts)};
}

}  // namespace tolvaran

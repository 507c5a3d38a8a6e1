/*
 * Turns a question from the page into a text file on disk. A save request is trimmed, filtered and
 * size-checked, then the question is answered, its supporting facts are grouped by citation, and
 * the whole copy is composed in memory with line feeds. That text is cleaned and given CR LF
 * endings before the disk is touched. The folder and a new numbered file come last, so a question
 * that cannot be answered leaves nothing behind. The helpers share no state; they append to one
 * string in the order in which the sections appear.
 */
#include "src/serve/saved_answers.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <system_error>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "base/platform/new_file.h"
#include "base/text/ascii.h"
#include "base/text/printable_text.h"
#include "base/text/unicode.h"
#include "src/answer/answer_question.h"
#include "src/modules/json_members.h"
#include "src/modules/module_file.h"
#include "src/modules/module_listing.h"
#include "src/render/answer_layout.h"
#include "src/render/cited_facts.h"
#include "src/render/text_rendering.h"
#include "src/shell/program_version.h"

namespace tolvaran {
namespace {

// Words left out of file names, compared exactly after lower-casing.
constexpr std::array<std::string_view, 63> file_name_stop_words = {
    "the",  "a",    "an",   "and",   "or",    "of",   "to",    "in",    "on",    "at",   "for",  "with", "by",
    "from", "as",   "is",   "are",   "was",   "were", "be",    "been",  "it",    "its",  "this", "that", "these",
    "those", "can", "may",  "will",  "not",   "no",   "but",   "if",    "then",  "than", "so",   "such", "which",
    "who",  "what", "how",  "does",  "do",    "did",  "have",  "has",   "had",   "me",   "my",   "i",    "you",
    "your", "about", "tell", "show", "list",  "give", "find",  "know",  "there", "any",  "some"};

// Passed to answer_question for every save, so a saved copy is bounded by these two limits and not
// by what the page was showing.
constexpr std::size_t kAnswerFactLimit = 12;
constexpr std::size_t kAnswerRelatedQuestions = 5;
constexpr std::size_t kMaxNameWords = 8;
// Counted in bytes, not characters, so a name in a non-Latin script reaches it with fewer letters.
// One joining hyphen can go past it: a 60-byte name plus a 10-byte word passes the check and
// becomes 71 bytes.
constexpr std::size_t kMaxNameBytes = 70;
constexpr int kMaxCopies = 9999;
constexpr std::size_t kRuleWidth = 72;

constexpr std::string_view kNoQuestion = "There is no question to save.";
constexpr std::string_view kQuestionTooLong = "That question is too long to save.";
// Formatted through fmt::runtime, so the placeholders are not checked at compile time. Changing
// their number here without changing the arguments in create_folder would only show when the
// message is built.
constexpr std::string_view kFolderFailed =
    "The folder {} could not be created ({}). Tolvaran may be in a folder it is not allowed to write to.";
constexpr std::string_view kCouldNotWrite = "could not write {}: {}";
constexpr std::string_view kTooManyCopies = "too many saved copies of this answer";

// The placeholders take, in this order, the time text, the program version and the publication
// date. This is also a run-time format string, so append_header must be kept in step by hand.
constexpr std::string_view kSavedLine = "Saved {} from Tolvaran {} (published {})\n";
constexpr std::string_view kNothingMatches = "Nothing stored matches this question.\n";
constexpr std::string_view kNoTopicMatches =
    "No stored topic matches this question. The closest related facts are shown; they may not answer it.\n\n";
constexpr std::string_view kSummaryHeading = "SUMMARY\n-------\n";
constexpr std::string_view kAnswerHeading = "ANSWER\n------\n";
constexpr std::string_view kFactsHeading = "\n\nSUPPORTING FACTS\n----------------\n";
constexpr std::string_view kRelatedHeading = "RELATED QUESTIONS\n-----------------\n";
constexpr std::string_view kSourcesHeading = "SOURCES\n-------\n";
constexpr std::string_view kUntitled = "(untitled document)";
constexpr std::string_view kNoAddress = "none on record (a book or document, not a web page)";
constexpr std::array<std::string_view, 5> kFooterLines = {
    "This is general information for education and research, drawn by automated",
    "systems from the sources listed above. It is not medical, legal or financial",
    "advice, and it may contain mistakes: check anything that matters against the",
    "cited source and talk to a qualified professional. Full terms: Settings >",
    "Disclaimers in Tolvaran.",
};

// The word must already be lower case, because the comparison is exact. saved_answer_file_stem
// lowers the whole question first.
bool is_stop_word(std::string_view word) {
  return std::ranges::find(file_name_stop_words, word) != file_name_stop_words.end();
}

// Names that Windows gives to devices, whatever extension follows them.
bool is_reserved_device_name(std::string_view name) {
  // Expects a lower-case name without an extension. Only the whole name counts: "con" is reserved,
  // "con-artist" is not.
  if (name == "con" || name == "prn" || name == "aux" || name == "nul") return true;
  return name.size() == 4 && (name.starts_with("com") || name.starts_with("lpt")) && is_ascii_digit(name[3]);
}

// Letters and digits of any script make up words; everything else separates them. "What's"
// therefore splits into "what" and "s".
bool is_word_character(char32_t c) { return is_alphabetic(c) || is_numeric(c); }

// Line breaks are not in the set, so the page's time text cannot add lines of its own to the
// header.
bool is_kept_time_character(char c) {
  if (is_ascii_letter_or_digit(c)) return true;
  return std::string_view(" :,./-+()").find(c) != std::string_view::npos;
}

// The page's local time text with every character outside the kept set dropped (non-ASCII
// bytes included, so no character is ever cut in half), at most 48 kept.
std::string filter_time_text(std::string_view text) {
  std::string kept;
  for (char c : text) {
    // The limit counts kept characters, not characters read, so dropped ones use up none of the
    // 48.
    if (kept.size() == kMaxSavedWhenCharacters) break;
    if (is_kept_time_character(c)) kept.push_back(c);
  }
  return kept;
}

// A string member of a JSON object; any other type counts as absent.
std::string_view body_string(const Json* body, const char* name) {
  // The returned view points into the string held by the JSON object, so `body` must outlive it. A
  // null body gives an empty view, just as a missing member does.
  const std::string* text = body ? string_member(*body, name) : nullptr;
  return text ? std::string_view(*text) : std::string_view();
}

// Text that is blank after trimming counts as not given, and the current date stands in, marked as
// UTC because it is not the reader's local time.
std::string time_text(std::string_view when) {
  const std::string_view given = trim_white_space(when);
  if (!given.empty()) return std::string(given);
  return format_current_date() + " (UTC)";
}

// The view points either at a constant or into `source`, so it must not outlive the source. The
// same holds for address_or_none.
std::string_view title_or_untitled(const CitedSource& source) {
  return source.title.empty() ? kUntitled : std::string_view(source.title);
}

std::string_view address_or_none(const CitedSource& source) {
  return source.url.empty() ? kNoAddress : std::string_view(source.url);
}

void append_header(std::string& text, std::string_view question, std::string_view when) {
  text.append(printable_text(question));
  text.push_back('\n');
  text.append(kRuleWidth, '=');
  text.push_back('\n');
  // Both the time text and the question come from the request; the time text has been through
  // filter_time_text only when the call came from handle_save_request.
  text.append(fmt::format(fmt::runtime(kSavedLine), when, kProgramVersion, kProgramPublished));
  text.append(fmt::format("Source: {}\n\n", kProductWebAddress));
}

// Each citation with every source that states it; collects the distinct sources in order of
// first appearance for the source list.
void append_supporting_facts(std::string& text, std::span<const CitedFact> citations,
                             std::vector<CitedSource>& source_list) {
  // The heading starts with two line feeds, which end the rendered answer and leave a blank line
  // after it.
  text.append(kFactsHeading);
  for (std::size_t i = 0; i < citations.size(); ++i) {
    const CitedFact& citation = citations[i];
    // Facts are numbered from 1 in the order of `citations`, the same span that compose_saved_text
    // hands to layout_answer.
    text.append(fmt::format("[{}] {}\n", i + 1, citation.statement));
    for (std::size_t position = 0; position < citation.sources.size(); ++position) {
      const CitedSource& source = citation.sources[position];
      text.append(fmt::format("    {}: {}\n", position == 0 ? "Source" : "Also stated in", title_or_untitled(source)));
      text.append(fmt::format("    URL: {}\n", address_or_none(source)));
      // A linear search keeps the order of first appearance, which a sorted set would lose. A
      // source that backs several facts is printed under each of them but enters the list once.
      if (std::ranges::find(source_list, source) == source_list.end()) source_list.push_back(source);
    }
    text.push_back('\n');
  }
}

// These numbers count sources and are independent of the bracketed fact numbers. If fact [1] cites
// A and fact [2] cites A and B, the list reads "1. A" and "2. B".
void append_source_list(std::string& text, std::span<const CitedSource> source_list) {
  text.append(kSourcesHeading);
  for (std::size_t i = 0; i < source_list.size(); ++i) {
    text.append(fmt::format("{}. {}\n", i + 1, title_or_untitled(source_list[i])));
    text.append(fmt::format("   URL: {}\n", address_or_none(source_list[i])));
  }
}

void append_modules_line(std::string& text, const KnowledgeBase& kb) {
  std::vector<std::string> entries;
  for (std::size_t position = 0; position < kb.modules.size(); ++position) {
    // Modules and display names are matched by position. A module beyond the end of the names
    // gives an empty entry, so the line still has one entry per module and no index runs past the
    // end.
    if (position >= kb.display_names.size()) {
      entries.emplace_back();
      continue;
    }
    std::string entry = kb.display_names[position];
    const std::optional<ModuleInfo> info = build_module_info(kb, position);
    // The version is added only when module information exists and its version is not blank, so
    // the name otherwise stands without a trailing space.
    if (info && !info->version.empty()) entry += " " + info->version;
    entries.push_back(std::move(entry));
  }
  text.append(fmt::format("\nModules: {}\n", fmt::join(entries, ", ")));
}

void append_footer(std::string& text) {
  text.push_back('\n');
  text.append(kRuleWidth, '-');
  text.push_back('\n');
  for (std::string_view line : kFooterLines) {
    text.append(line);
    text.push_back('\n');
  }
  text.append(fmt::format("When you publish content based on this, credit: Source: {}\n", kProductWebAddress));
}

// The whole copy with line feeds only.
std::string compose_saved_text(const KnowledgeBase& kb, std::string_view question, std::string_view when,
                               const Answer& answer, std::span<const CitedFact> citations) {
  std::string text;
  append_header(text, question, when);
  // Without citations there is nothing to lay out or list, so the copy is just the header, one
  // sentence and the footer. A file is still written in this case.
  if (citations.empty()) {
    text.append(kNothingMatches);
    append_footer(text);
    return text;
  }
  // Citations can exist although no topic matched, so this notice has to come before the facts,
  // where a reader sees it first.
  if (!answer.matched) text.append(kNoTopicMatches);
  if (!answer.summary.empty()) {
    text.append(kSummaryHeading);
    text.append(format_sources(answer.summary, kSavedAnswerSourceLimit));
  }
  text.append(kAnswerHeading);
  text.append(render_text(layout_answer(answer.concept_map.center, citations, answer.reading)));

  // Filled by append_supporting_facts and printed by append_source_list, so the facts have to be
  // written first even though the related questions come between the two.
  std::vector<CitedSource> source_list;
  append_supporting_facts(text, citations, source_list);
  if (!answer.related_questions.empty()) {
    text.append(kRelatedHeading);
    for (const std::string& related : answer.related_questions) text.append(fmt::format("- {}\n", related));
    text.push_back('\n');
  }
  append_source_list(text, source_list);
  append_modules_line(text, kb);
  append_footer(text);
  return text;
}

// Every line feed becomes CR LF, so that the copy opens cleanly in any editor.
std::string with_crlf_line_endings(std::string_view text) {
  std::string out;
  // Each line feed grows by one byte, so the exact size is known: "a\nb" has 3 bytes and one line
  // feed and needs 4.
  out.reserve(text.size() + static_cast<std::size_t>(std::ranges::count(text, '\n')));
  for (char c : text) {
    // The input must hold bare line feeds. A CR LF pair already present would come out as CR CR
    // LF.
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

// Creates missing parent folders as well. The error_code form reports a file system failure as a
// value, which becomes the message for the page.
Result<void> create_folder(const std::filesystem::path& folder) {
  std::error_code error;
  // An existing folder, including one that another save has just made, is not an error.
  std::filesystem::create_directories(folder, error);
  if (error) return fail(fmt::format(fmt::runtime(kFolderFailed), folder.string(), error.message()));
  return {};
}

// The first free name of "stem.txt", "stem-2.txt", ... created exclusively, so that two saves
// of one question never share a file and an existing file is never touched.
Result<NewFile> create_numbered_file(const std::filesystem::path& folder, const std::string& stem) {
  for (int n = 1; n <= kMaxCopies; ++n) {
    const std::filesystem::path candidate =
        folder / (n == 1 ? fmt::format("{}.txt", stem) : fmt::format("{}-{}.txt", stem, n));
    // Creating and testing for existence are one step here. Checking for a free name first would
    // let another save take it between the check and the creation.
    auto file = NewFile::create(candidate);
    if (file) return std::move(*file);
    // Only a name already taken leads to the next number. Any other failure, such as a missing
    // permission, ends the search at once, since trying further names would just repeat it.
    if (!file.error().exists) return fail(fmt::format(fmt::runtime(kCouldNotWrite), candidate.string(), file.error().message));
  }
  return fail(std::string(kTooManyCopies));
}

}  // namespace

bool is_bidirectional_control(char32_t c) { return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069); }

std::string without_bidirectional_controls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const DecodedChar decoded = decode_utf8(text, pos);
    // Kept characters are copied as their original bytes and not encoded again, so removing the
    // controls leaves the rest of the text unchanged byte for byte.
    if (!is_bidirectional_control(decoded.code_point)) out.append(text.substr(pos, decoded.length));
    pos += decoded.length;
  }
  return out;
}

std::string saved_answer_file_stem(std::string_view question) {
  // Lowering comes first because both the stop words and the device names are compared in lower
  // case. "What is the speed of light?" drops "what", "is", "the" and "of" and gives
  // "speed-light".
  const std::string lower = to_lower(question);
  std::string name;
  std::size_t taken = 0;
  std::size_t pos = 0;
  while (pos < lower.size()) {
    const DecodedChar first = decode_utf8(lower, pos);
    // Separators are skipped and never copied, so slashes, dots and quotes in a question cannot
    // reach the file name.
    if (!is_word_character(first.code_point)) {
      pos += first.length;
      continue;
    }
    const std::size_t start = pos;
    while (pos < lower.size()) {
      const DecodedChar c = decode_utf8(lower, pos);
      if (!is_word_character(c.code_point)) break;
      pos += c.length;
    }
    const std::string_view word = std::string_view(lower).substr(start, pos - start);
    // A stop word is passed over without counting, so the eight places go to the words that
    // remain.
    if (is_stop_word(word)) continue;
    // The joining hyphen is not counted against the limit.
    if (taken == kMaxNameWords || name.size() + word.size() > kMaxNameBytes) break;
    // Only whole words are added, so no multi-byte character is cut. The first word that does not
    // fit ends the name; later, shorter words are not tried.
    if (taken > 0) name.push_back('-');
    name.append(word);
    ++taken;
  }
  // Reached with an empty name when the question holds only stop words or punctuation, or when its
  // first usable word alone is longer than 70 bytes.
  if (name.empty()) name = "answer";
  // The check comes after all words are joined because only the complete stem matters. The
  // question "con" becomes "answer-con".
  if (is_reserved_device_name(name)) name.insert(0, "answer-");
  return name;
}

Result<std::filesystem::path> save_answer(const KnowledgeBase& kb, std::string_view question, std::string_view when,
                                          const std::filesystem::path& folder) {
  auto answer = answer_question(kb, question, kAnswerFactLimit, kAnswerRelatedQuestions);
  if (!answer) return std::unexpected(std::move(answer.error()));
  const std::vector<CitedFact> citations = group_cited_facts(answer->supporting_facts);
  // Control characters (escape sequences, NUL) from the question or the modules are dropped as
  // on the terminal, so that showing the file cannot move a cursor or change colours; so are
  // the bidirectional controls, which could make the shown text read otherwise than it is.
  const std::string bytes = with_crlf_line_endings(without_bidirectional_controls(
      printable_text(compose_saved_text(kb, question, time_text(when), *answer, citations), true)));

  // The full text is ready by now, so the file is open only while it is being written.
  if (auto made = create_folder(folder); !made) return std::unexpected(std::move(made.error()));
  auto file = create_numbered_file(folder, saved_answer_file_stem(question));
  if (!file) return std::unexpected(std::move(file.error()));

  // A half-written copy would pass for a whole one later: on any failure it is removed.
  auto written = file->write_all(bytes);
  // Closing can still report a failed write, so the save counts as done only when both steps
  // succeed. Close is skipped after a failed write, and `written` then keeps the first error.
  if (written) written = file->close();
  if (!written) {
    file->discard();
    return fail(fmt::format(fmt::runtime(kCouldNotWrite), file->path().string(), written.error().message));
  }
  return file->path();
}

HttpResponse handle_save_request(const KnowledgeBase& kb, const Json* body,
                                 const std::filesystem::path& config_file) {
  const std::string_view question = trim_white_space(body_string(body, "q"));
  const std::string when = filter_time_text(body_string(body, "when"));
  if (question.empty()) return flat_error(400, kNoQuestion);
  // The limit is in bytes after trimming: 2000 are accepted and 2001 refused. Text outside ASCII
  // takes several bytes per character.
  if (question.size() > kMaxSavedQuestionBytes) return flat_error(400, kQuestionTooLong);

  // A configuration path such as "data/config.md" gives "data/Saved Answers". A bare "config.md"
  // has no parent, so the folder is then relative to the working directory.
  const std::filesystem::path folder = config_file.has_parent_path()
                                           ? config_file.parent_path() / kSavedAnswersFolderName
                                           : std::filesystem::path(kSavedAnswersFolderName);
  auto saved = save_answer(kb, question, when, folder);
  if (!saved) return flat_error(500, saved.error().message);

  JsonDocument response(Json::object());
  Json& reply = response.json();
  json_member(reply, "saved") = true;
  // File names need not be valid UTF-8, while JSON text must be, so each path is converted before
  // it goes into the reply.
  json_member(reply, "file") = saved->has_filename() ? Json(utf8_lossy(saved->filename().string())) : Json(nullptr);
  json_member(reply, "folder") = utf8_lossy(folder.string());
  json_member(reply, "path") = utf8_lossy(saved->string());
  return send_json(200, response);
}

}  // namespace tolvaran

/*
 * Builds plain text by appending to one string, for two separate inputs. render_text walks an
 * answer layout and trims the end of the result, while format_sources walks summary sections and
 * leaves the blank line after the last one in place. The sources of a section first pass through
 * distinct_sources, which returns pointers into that section instead of copies. The templates are
 * constants passed through fmt::runtime, so their placeholders meet the arguments when the call
 * runs, not at compile time.
 */
#include "src/render/text_rendering.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "base/text/unicode.h"
#include "src/answer/words/word_set.h"

namespace tolvaran {
namespace {

constexpr std::string_view kAfterSummary = "\n\n";
constexpr std::string_view kLineStart = "- ";
constexpr std::string_view kCitation = "[{}]";

constexpr std::string_view kSourcesHeader = "Sources for this summary ({}):\n";
constexpr std::string_view kSourceWithUrl = "  - {} -- {}\n";
constexpr std::string_view kSourceWithoutUrl = "  - {}\n";
constexpr std::string_view kSourcesCutOff = "  - and {} more\n";
constexpr std::string_view kUntitled = "(untitled document)";

// Length of the text without its trailing White_Space characters.
std::size_t length_without_trailing_space(std::string_view text) {
  // Decoding runs forward because a white space character can take several bytes. `end` stays just
  // past the last other character: "ab \n" gives 2, and text of white space alone gives 0.
  std::size_t end = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const DecodedChar c = decode_utf8(text, pos);
    pos += c.length;
    if (!is_white_space(c.code_point)) end = pos;
  }
  return end;
}

// Byte-exact (title, url) pair as one unambiguous key: the title's length first.
std::string source_key(const SummarySource& source) {
  // Without the length, title "a" with url "bc" and title "ab" with url "c" would share a key;
  // here they give "1:abc" and "2:abc".
  return fmt::format("{}:{}{}", source.title.size(), source.title, source.url);
}

// Sources keep the order of their first appearance. The pointers hold only while the section is
// alive and unchanged.
std::vector<const SummarySource*> distinct_sources(const SummarySection& section) {
  std::vector<const SummarySource*> kept;
  WordSet seen;
  for (const SummarySentence& sentence : section.sentences) {
    for (const SummarySource& source : sentence.sources) {
      if (seen.insert(source_key(source)).second) kept.push_back(&source);
    }
  }
  return kept;
}

}  // namespace

std::string render_text(const AnswerLayout& layout) {
  std::string text;
  if (layout.summary) {
    text.append(*layout.summary);
    text.append(kAfterSummary);
  }
  for (const LayoutSection& section : layout.sections) {
    text.append(section.title);
    text.push_back('\n');
    for (const LayoutLine& line : section.lines) {
      text.append(kLineStart);
      text.append(line.text);
      text.push_back(' ');
      // Positions count from 0 and marks from 1, so facts 0 and 2 print as "[1][3]".
      for (std::size_t position : line.facts) text.append(fmt::format(fmt::runtime(kCitation), position + 1));
      text.push_back('\n');
    }
    text.push_back('\n');
  }
  text.resize(length_without_trailing_space(text));
  text.shrink_to_fit();
  return text;
}

std::string format_sources(std::span<const SummarySection> sections, std::uint64_t limit) {
  std::string text;
  for (const SummarySection& section : sections) {
    text.append(section.heading);
    text.push_back('\n');
    for (std::size_t i = 0; i < section.sentences.size(); ++i) {
      if (i > 0) text.push_back(' ');
      text.append(section.sentences[i].text);
    }
    text.push_back('\n');
    const std::vector<const SummarySource*> sources = distinct_sources(section);
    const std::uint64_t count = sources.size();
    if (count >= 1) {
      text.append(fmt::format(fmt::runtime(kSourcesHeader), count));
      // The header gives the full count even when fewer are listed: 20 sources with a limit of 8
      // give "(20)", eight lines and "and 12 more". A limit of 0 leaves just the header and the
      // cut-off line.
      const std::uint64_t listed = std::min(count, limit);
      for (std::uint64_t i = 0; i < listed; ++i) {
        const SummarySource& source = *sources[i];
        const std::string_view title = source.title.empty() ? kUntitled : std::string_view(source.title);
        if (source.url.empty()) {
          text.append(fmt::format(fmt::runtime(kSourceWithoutUrl), title));
        } else {
          text.append(fmt::format(fmt::runtime(kSourceWithUrl), title, source.url));
        }
      }
      if (count > limit) text.append(fmt::format(fmt::runtime(kSourcesCutOff), count - limit));
    }
    text.push_back('\n');
  }
  return text;
}

}  // namespace tolvaran

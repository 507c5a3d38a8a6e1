#pragma once
// Plain text of an answer for the terminal, the chat API and saved answer files: the layout with
// its citation marks, and the summary sections with their sources. No line wrapping.
#include <cstdint>
#include <span>
#include <string>

#include "src/answer/compose/summary_composition.h"
#include "src/render/answer_layout.h"

namespace tolvaran {

// Sources listed per summary section by each front end.
inline constexpr std::uint64_t kTerminalSourceLimit = 8;
inline constexpr std::uint64_t kChatSourceLimit = 15;
inline constexpr std::uint64_t kSavedAnswerSourceLimit = 200;

// The summary sentence and a blank line, then per section its title and its lines as
// "- text [1][3]", a blank line after each; trailing white space removed.
std::string render_text(const AnswerLayout& layout);

// Per section: heading, the sentences as one paragraph, the distinct sources (at most `limit`
// listed, then a cut-off line) and a blank line.
std::string format_sources(std::span<const SummarySection> sections, std::uint64_t limit);

}  // namespace tolvaran

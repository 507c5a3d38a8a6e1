#pragma once
// The shell's terminal modes: the version line, the module summary (--info), one question
// (--query), the in-process latency benchmark (--bench) and the interactive question prompt.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "src/modules/knowledge_base.h"
#include "src/shell/console_style.h"

namespace tolvaran {

// What the answering modes take from the command line and the settings: the fact limit
// (--limit) and the effective web port named by the concept-map line.
struct TerminalOptions {
  std::uint64_t limit = 15;
  std::uint16_t web_port = 8080;
};

// The questions the benchmark times, in order, and its runs per question.
inline constexpr std::array<std::string_view, 10> kBenchQuestions = {
    "Does garlic lower blood pressure?",     "What are the health benefits of turmeric?",
    "What causes food poisoning?",           "How do I store potatoes for winter?",
    "What is vitamin C good for?",           "What treats a bee sting?",
    "How do I build a solar dehydrator?",    "What plants repel mosquitoes?",
    "Is honey good for wounds?",             "What are the symptoms of dehydration?",
};
inline constexpr std::size_t kBenchRuns = 50;

// The clock the benchmark reads before and after each run; monotonic.
using BenchClock = std::function<std::chrono::steady_clock::time_point()>;

// "Tolvaran 0.5.4 (published 2026-11-27)" and a line feed.
void print_version_line(std::ostream& out);

// The table of loaded modules with their counts and signature state. Verifies (reads in full)
// every module file.
void print_module_summary(const KnowledgeBase& base, std::ostream& out);

// Answers one question as given on the command line; the related questions are dropped.
void answer_one_question(const KnowledgeBase& base, std::string_view question, const TerminalOptions& options,
                         const Terminal& terminal);

// One warm-up run per question, then kBenchRuns timed runs of fact retrieval each: a median per
// question, then the median, 95th percentile and maximum over all runs, in microseconds; with
// search indexes, a last line with the keyword search's share of the timed runs.
void run_benchmark(const KnowledgeBase& base, std::uint64_t limit, std::ostream& out,
                   const BenchClock& clock = std::chrono::steady_clock::now);

// The number that a prompt line selects a related question by: ASCII digits after at most one
// '+', within 64 bits; nothing for any other text.
std::optional<std::uint64_t> parse_related_choice(std::string_view line);

// Reads questions from terminal.in until "quit", "exit", "q" or the end of input; a number asks
// that related question of the latest answer.
void run_interactive_prompt(const KnowledgeBase& base, const TerminalOptions& options, const Terminal& terminal);

}  // namespace tolvaran

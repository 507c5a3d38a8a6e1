/*
 * Implements the terminal modes over a loaded KnowledgeBase, writing to the streams the caller
 * passes in. A question from the command line and one from the prompt both go through
 * print_answer; the prompt also keeps the related questions it returns, so that a number can pick
 * one. The benchmark calls fact retrieval directly, so printing is not part of its times.
 */
#include "src/shell/terminal_modes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <istream>
#include <ostream>
#include <vector>

#include <fmt/format.h>

#include "base/text/unicode.h"
#include "src/answer/answer_question.h"
#include "src/answer/retrieval/fact_retrieval.h"
#include "src/modules/module_names.h"
#include "src/modules/module_verify.h"
#include "src/shell/answer_printer.h"
#include "src/shell/program_version.h"

namespace tolvaran {
namespace {

constexpr std::size_t kNameColumn = 32;
// The columns before the signature take 87 characters (32 for the name, 8, four times 10, and the
// gaps), which leaves 17 under the rule for the signature text.
constexpr std::size_t kSummaryRule = 104;
constexpr std::size_t kSummaryTotalRule = 66;
constexpr std::size_t kBenchLabelColumn = 44;
constexpr std::size_t kBenchRule = 56;

// One summary row's columns after the name: version, published, facts, entities, sources.
std::string summary_row(std::string_view name, std::string_view version, std::string_view published,
                        std::string_view facts, std::string_view entities, std::string_view sources,
                        std::string_view signature) {
  // The heading and the module rows both come through here, which keeps them aligned. The
  // signature stands last because it is not padded.
  return fmt::format("{} {} {} {} {} {}  {}\n", pad_right(name, kNameColumn), pad_left(version, 8),
                     pad_left(published, 10), pad_left(facts, 10), pad_left(entities, 10), pad_left(sources, 10),
                     signature);
}

// Microseconds shown without decimals, an exact half going to the even neighbour.
void write_bench_line(std::ostream& out, std::string_view label, double micros) {
  // Rounded before formatting: in the default rounding mode 2.5 prints as 2 and 3.5 as 4.
  out << fmt::format("{} {:>10.0f}\n", pad_right(first_chars(label, kBenchLabelColumn), kBenchLabelColumn),
                     std::nearbyint(micros));
}

double time_one_run(const KnowledgeBase& base, std::string_view question, std::uint64_t limit,
                    const BenchClock& clock) {
  const auto start = clock();
  (void)retrieve_question_facts(base, question, limit);
  const auto end = clock();
  // A clock that stood still or went back counts as zero, so no negative time reaches the medians.
  if (end <= start) return 0.0;
  const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count();
  // Whole seconds and the remainder are converted apart, then scaled: 1,500,000 ns gives 0 +
  // 0.0015 s, or 1500 microseconds.
  const double seconds = static_cast<double>(elapsed / 1'000'000'000) +
                         static_cast<double>(elapsed % 1'000'000'000) / 1'000'000'000.0;
  return seconds * 1'000'000.0;
}

// kEnd and kError both stop the prompt; with kError the message has already been written.
enum class PromptLine { kLine, kEnd, kError };

// Reads one line; kEnd when nothing at all was read.
PromptLine read_prompt_line(const Terminal& terminal, std::string& line) {
  // A last line without a line feed still succeeds here; the end of input shows on the next call.
  if (std::getline(terminal.in, line)) {
    if (is_valid_utf8(line)) return PromptLine::kLine;
    terminal.err << "input error: stream did not contain valid UTF-8\n";
    return PromptLine::kError;
  }
  // Plain end of input does not set the bad bit, so this singles out a real read failure.
  if (terminal.in.bad()) {
    terminal.err << "input error: standard input could not be read\n";
    return PromptLine::kError;
  }
  return PromptLine::kEnd;
}

}  // namespace

void print_version_line(std::ostream& out) {
  out << fmt::format("Tolvaran {} (published {})\n", kProgramVersion, kProgramPublished);
}

void print_module_summary(const KnowledgeBase& base, std::ostream& out) {
  out << fmt::format("Tolvaran {} (published {})\n\n", kProgramVersion, kProgramPublished);
  out << summary_row("MODULE", "VERSION", "PUBLISHED", "FACTS", "ENTITIES", "SOURCES", "SIGNATURE");
  out << std::string(kSummaryRule, '-') << "\n";
  std::uint64_t total_facts = 0;
  for (const ModuleHandle& module : base.modules) {
    total_facts += module->fact_count;
    // Done before the row is written, so a large module shows as a pause ahead of its own row.
    const ModuleSignatureStatus status = verify_module_file(*module);
    out << summary_row(printable_text(read_module_name(*module)),
                       module->version_text.empty() ? "-" : printable_text(module->version_text), module->build_date,
                       fmt::format("{}", module->fact_count), fmt::format("{}", module->entity_count),
                       fmt::format("{}", module->source_count), signature_status_text(status));
  }
  out << std::string(kSummaryTotalRule, '-') << "\n";
  out << fmt::format("{} {}\n", pad_right("TOTAL", kNameColumn), pad_left(fmt::format("{}", total_facts), 10));
}

void answer_one_question(const KnowledgeBase& base, std::string_view question, const TerminalOptions& options,
                         const Terminal& terminal) {
  (void)print_answer(base, question, options.limit, options.web_port, terminal);
}

void run_benchmark(const KnowledgeBase& base, std::uint64_t limit, std::ostream& out, const BenchClock& clock) {
  // Runs before the search counter is read and outside the timed loop, so first-use costs enter
  // neither the medians nor the keyword share.
  for (const std::string_view question : kBenchQuestions) (void)retrieve_question_facts(base, question, limit);

  out << fmt::format("{} {}\n", pad_right("query", kBenchLabelColumn), pad_left("us (median)", 10));
  out << std::string(kBenchRule, '-') << "\n";
  std::vector<double> all_times;
  // keyword_search_time is a running total, so the timed runs' part is the difference between two
  // readings.
  const std::chrono::nanoseconds searched_before = keyword_search_time();
  for (const std::string_view question : kBenchQuestions) {
    std::vector<double> times;
    for (std::size_t run = 0; run < kBenchRuns; ++run) times.push_back(time_one_run(base, question, limit, clock));
    std::sort(times.begin(), times.end());
    // With 50 runs this is index 25, the upper of the two middle values; they are not averaged.
    write_bench_line(out, question, times[kBenchRuns / 2]);
    all_times.insert(all_times.end(), times.begin(), times.end());
  }
  const std::chrono::nanoseconds searched = keyword_search_time() - searched_before;
  out << std::string(kBenchRule, '-') << "\n";

  std::sort(all_times.begin(), all_times.end());
  const std::size_t n = all_times.size();
  write_bench_line(out, "median", all_times[n / 2]);
  // Ten questions of 50 runs give n = 500 and index 475, the 476th smallest time. The index stays
  // below n for any non-empty list.
  write_bench_line(out, "p95", all_times[static_cast<std::size_t>(std::floor(static_cast<double>(n) * 0.95))]);
  write_bench_line(out, "max", all_times.back());
  out << fmt::format("\n(in-process, {} reps per query, limit {})\n", kBenchRuns, limit);
  // Only the keyword road searches, so without indexes the table ends at the footer.
  if (base.search_indexes) {
    double total = 0.0;
    for (const double micros : all_times) total += micros;
    // Nanoseconds are brought to microseconds first: 300,000 ns searched out of 1,000 microseconds
    // is 30%. The test avoids dividing by zero when each run measured as zero.
    const double share = total > 0.0 ? static_cast<double>(searched.count()) / 1000.0 / total * 100.0 : 0.0;
    out << fmt::format("(keyword search: {:.0f}% of the time)\n", share);
  }
}

std::optional<std::uint64_t> parse_related_choice(std::string_view line) {
  // std::from_chars does not take a leading '+', so it is removed first; a second one fails the
  // digit test.
  if (line.starts_with('+')) line.remove_prefix(1);
  if (line.empty() || !std::ranges::all_of(line, [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  std::uint64_t number = 0;
  const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), number);
  // After the digit test, what remains to fail is overflow. 18446744073709551616 gives nothing,
  // and the prompt then asks it as a question.
  if (error != std::errc() || end != line.data() + line.size()) return std::nullopt;
  return number;
}

void run_interactive_prompt(const KnowledgeBase& base, const TerminalOptions& options, const Terminal& terminal) {
  std::ostream& out = terminal.out;
  out << "Qelmarin\n";
  out << "Type a question, or 'quit' to exit.\n";
  out << "After an answer, type a number to ask one of the related questions.\n\n";
  std::vector<std::string> related;
  // The trimmed line is a view into this string, so it must stay unchanged until the answer is
  // printed.
  std::string raw;
  while (true) {
    out << "> " << std::flush;
    if (read_prompt_line(terminal, raw) != PromptLine::kLine) break;
    const std::string_view line = trim_white_space(raw);
    // Tested before anything else and case-sensitive: "Quit" is asked as a question.
    if (line == "quit" || line == "exit" || line == "q") break;
    if (line.empty()) continue;
    if (const std::optional<std::uint64_t> choice = parse_related_choice(line)) {
      // Zero is refused first because the index below subtracts one. Before the first answer the
      // list is empty, so any number is refused; a refusal keeps the list for another try.
      if (*choice == 0 || *choice > related.size()) {
        out << fmt::format("No related question [{}]. Ask a question instead.\n\n", *choice);
        continue;
      }
      // Choice 2 is related[1]. The text is copied because the answer's own list replaces this
      // one.
      const std::string question = related[*choice - 1];
      out << fmt::format("\n> {}\n", printable_text(question));
      related = print_answer(base, question, options.limit, options.web_port, terminal);
      continue;
    }
    related = print_answer(base, line, options.limit, options.web_port, terminal);
  }
  // Reached after a quit word, at end of input and after an input error alike.
  out << "bye.\n";
}

}  // namespace tolvaran

/*
 * Renders one question's ranking as a block of text for someone studying the scores.
 * format_rank_trace builds it from the top down: the question, its profile, the stage times, a
 * line per phrase, then the leading facts with their score components. It neither sorts nor
 * rescores, so facts appear in the caller's order. It does not consult rank_trace_enabled either;
 * that check is left to the caller.
 */
#include "src/answer/scoring/rank_trace.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

#include "base/text/printable_text.h"

namespace tolvaran {
namespace {

constexpr std::size_t kTracedFacts = 15;

const char* intent_name(QuestionIntent intent) {
  // With no default label, a compiler that checks enum switches can point out an intent added
  // without a name here.
  switch (intent) {
    case QuestionIntent::General: return "General";
    case QuestionIntent::Effect: return "Effect";
    case QuestionIntent::Cause: return "Cause";
    case QuestionIntent::Source: return "Source";
    case QuestionIntent::Risk: return "Risk";
    case QuestionIntent::Definition: return "Definition";
    case QuestionIntent::Amount: return "Amount";
  }
  return "General";
}

// A text in double quotes with quotes, backslashes and C0 controls escaped, and what else the
// printable-text rule leaves out (C1 and bidirectional controls, line separators) removed.
std::string quoted_text(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          out += fmt::format("\\u{{{:x}}}", static_cast<unsigned>(static_cast<unsigned char>(c)));
        } else {
          out += c;
        }
    }
  }
  // Filtering comes after escaping, so the control characters handled above are already visible
  // escapes by then.
  return printable_text(out + "\"");
}

// Fixed decimals; NaN and infinities as words rather than C's spellings.
std::string fixed(float value, int decimals, bool sign = false, int width = 0) {
  std::string text;
  if (std::isnan(value)) {
    text = "NaN";
  } else if (std::isinf(value)) {
    text = value > 0 ? (sign ? "+inf" : "inf") : "-inf";
  } else {
    text = sign ? fmt::format("{:+.{}f}", value, decimals) : fmt::format("{:.{}f}", value, decimals);
  }
  // Pads on the left and never cuts: 1.5 with two decimals and width 5 becomes " 1.50", while a
  // longer text stays whole.
  if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), ' ');
  return text;
}

// The kind of thing a subject names, as the trace shows it beside the subject's words.
std::string_view kind_suffix(PhraseKind kind) {
  // Each suffix brings its own leading space, so an unknown kind adds nothing to the line.
  switch (kind) {
    case PhraseKind::Person: return " person";
    case PhraseKind::Condition: return " condition";
    case PhraseKind::Medicine: return " medicine";
    case PhraseKind::Taken: return " taken";
    case PhraseKind::Time: return " time";
    case PhraseKind::Meal: return " meal";
    case PhraseKind::Place: return " place";
    case PhraseKind::Journey: return " journey";
    case PhraseKind::Occasion: return " occasion";
    case PhraseKind::Activity: return " activity";
    case PhraseKind::Thing: return " thing";
    case PhraseKind::Unknown: break;
  }
  return "";
}

}  // namespace

bool rank_trace_enabled() { return std::getenv("TOLVARAN_RANK_DEBUG") != nullptr; }

std::string format_trace_duration(std::chrono::nanoseconds duration) {
  // A negative duration counts as zero and prints as "0ns".
  const std::int64_t nanos = std::max<std::int64_t>(duration.count(), 0);
  struct Unit {
    std::int64_t size;
    int digits;
    const char* suffix;
  };
  // Largest first, since the first unit that fits is taken. The digits are the number of zeros in
  // the size.
  static constexpr Unit kUnits[] = {{1'000'000'000, 9, "s"}, {1'000'000, 6, "ms"}, {1'000, 3, "µs"}};
  for (const Unit& unit : kUnits) {
    if (nanos < unit.size) continue;
    // The zero padding keeps the place value: 1,050,000 ns leaves 50,000, padded to "050000" and
    // trimmed to "05", giving "1.05ms" rather than "1.5ms". A remainder of zero trims to nothing,
    // and the point is dropped with it.
    std::string fraction = fmt::format("{:0{}}", nanos % unit.size, unit.digits);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    return fmt::format("{}{}{}{}", nanos / unit.size, fraction.empty() ? "" : ".", fraction, unit.suffix);
  }
  return fmt::format("{}ns", nanos);
}

std::string format_rank_trace(std::string_view question, const QuestionProfile& profile, const RankTimes& times,
                              std::span<const ScoredFact> scored) {
  // The question and the facts' text come from a client and from modules: the trace shows
  // them as printable text, so that neither can drive the terminal it is written to.
  std::string out = fmt::format("-- {}\n", printable_text(question));
  // Each flag carries its own comma and is empty when unset, so a plain question's line ends after
  // the relation.
  out += fmt::format("   intent {}, relation {}{}{}{}{}{}\n", intent_name(profile.intent),
                     profile.relation_hint ? "Some(" + quoted_text(*profile.relation_hint) + ")" : std::string("None"),
                     profile.frame.yes_no ? ", yes/no" : "", profile.about_risks ? ", risks" : "",
                     profile.withholds_products ? ", no products" : "", profile.seeks_remedy ? ", remedy" : "",
                     profile.reached_by.empty() ? "" : ", reached by links");
  out += fmt::format("   plan {}, fetch {}, rank {} ({} facts)\n", format_trace_duration(times.plan),
                     format_trace_duration(times.fetch), format_trace_duration(times.rank), scored.size());
  for (const QuestionPhrase& phrase : profile.phrases) {
    std::string words = "[";
    for (std::size_t i = 0; i < phrase.words.size(); ++i) words += (i ? ", " : "") + quoted_text(phrase.words[i]);
    out += fmt::format("   {} {} {}]{}\n", phrase.is_subject ? "topic" : "word ", fixed(phrase.weight, 2), words,
                       kind_suffix(phrase.kind));
  }
  // The cap applies to these lines only; the count in the plan line covers all facts.
  for (std::size_t i = 0; i < scored.size() && i < kTracedFacts; ++i) {
    const ScoredFact& s = scored[i];
    // echo, dang and sense print as positive amounts, though sum_components subtracts them. The
    // score is the stored one, so it can differ slightly from a sum of the rounded figures.
    out += fmt::format("   {} cov {} rel {} int {} echo {} dang {} sup {} txt {} sense {} [{}] {}\n",
                       fixed(s.fact.score, 2, false, 5), fixed(s.cov, 2), fixed(s.rel, 2), fixed(s.intent_fit, 2, true),
                       fixed(s.echo, 1), fixed(s.dang, 1), fixed(s.sup, 2), fixed(s.txt, 2), fixed(s.sense, 2),
                       printable_text(s.fact.relation),
                       printable_text(s.fact.statement));
  }
  return out;
}

}  // namespace tolvaran

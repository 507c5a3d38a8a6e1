/*
 * Reports build stages on standard error, carrying each stage's end percentage over as the next
 * one's starting point. Calls to stage() are followed by finish() or abandon(); the first of these
 * sets a flag that turns later ones into no-ops, including the finish() in the destructor. A
 * failed build must therefore call abandon() before the object is destroyed, or the bar is drawn
 * as done at 100%.
 */
#include "tools/wordnet/build_progress.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/platform/console.h"

namespace tolvaran::wordnet {

namespace {
constexpr int kBarWidth = 24;
}

BuildProgress::BuildProgress(bool on_terminal) : on_terminal_(on_terminal) {}

BuildProgress::~BuildProgress() { finish(); }

void BuildProgress::stage(std::string_view what, int percent_at_end) {
  stage_ = what;
  if (on_terminal_) {
    // percent_ still holds the end of the previous stage, so the bar shows work completed, not the
    // goal of the stage now starting.
    draw(percent_);
  } else {
    write_standard_error(fmt::format("  {}…\n", what));
  }
  // The lower bound keeps the bar from moving back: after 60, a stage given 40 stays at 60.
  percent_ = std::clamp(percent_at_end, percent_, 100);
}

void BuildProgress::finish() {
  if (finished_) return;
  finished_ = true;
  if (!on_terminal_ || stage_.empty()) return;
  stage_ = "done";
  draw(100);
  write_standard_error("\n");
}

void BuildProgress::abandon() {
  if (finished_) return;
  finished_ = true;
  if (on_terminal_ && !stage_.empty()) write_standard_error("\n");
}

void BuildProgress::draw(int percent) {
  // Division rounds down, so 50% fills 12 of the 24 cells and 99% fills 23; the bar is full only
  // at 100%.
  const int filled = percent * kBarWidth / 100;
  // The trailing spaces wipe what a longer stage name left on the line.
  write_standard_error(fmt::format("\r  [{}{}] {:3}% {:<32}", std::string(filled, '#'),
                                   std::string(kBarWidth - filled, '-'), percent, stage_));
}

}  // namespace tolvaran::wordnet

#pragma once
// Progress of a long build shown on standard error: on a terminal one line with a bar and a
// percentage rewritten in place, elsewhere one line per stage.
#include <string>
#include <string_view>

namespace tolvaran::wordnet {

class BuildProgress {
 public:
  // `on_terminal` chooses the form; a build run from a script or a log gets plain lines.
  explicit BuildProgress(bool on_terminal);
  ~BuildProgress();
  BuildProgress(const BuildProgress&) = delete;
  BuildProgress& operator=(const BuildProgress&) = delete;

  // Starts a stage that ends at `percent_at_end` of the whole build.
  void stage(std::string_view what, int percent_at_end);
  // Ends the build: the terminal line is completed so later output starts on a line of its own.
  void finish();
  // Ends a build that failed: the terminal line is left as it stands and completed.
  void abandon();

 private:
  void draw(int percent);

  bool on_terminal_;
  bool finished_ = false;
  int percent_ = 0;
  std::string stage_;
};

}  // namespace tolvaran::wordnet

#pragma once
// Terminals over string streams and knowledge bases built from the demo module description.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "src/shell/console_style.h"
#include "tests/answer/support/knowledge_base_fixture.h"
#include "tools/qem_writer/description_json.h"

namespace tolvaran::testing {

// A terminal reading `input` and collecting what is written; `console` answers whether the
// output shows colour.
struct CapturedTerminal {
  explicit CapturedTerminal(std::string input = "", bool console = false) : in(std::move(input)), console(console) {}

  Terminal terminal() {
    return Terminal{in, out, err, [this] { return console; }};
  }

  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  bool console;
};

// Sets (or with nothing, removes) an environment variable for one scope, restoring it after.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    apply(value);
  }
  ~ScopedEnvironment() { apply(old_); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  void apply(const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name_, value->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  const char* name_;
  std::optional<std::string> old_;
};

inline std::filesystem::path demo_description_path() {
  return std::filesystem::path(TOLVARAN_FIXTURES_DIR).parent_path().parent_path() / "tools/demo/herbs-and-nutrients.json";
}

inline writer::ModuleDescription demo_description() {
  auto description = writer::load_module_description(demo_description_path());
  EXPECT_TRUE(description.has_value()) << (description ? "" : description.error().message);
  return description ? std::move(*description) : writer::ModuleDescription{};
}

inline std::size_t count_of(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t pos = text.find(part); pos != std::string_view::npos; pos = text.find(part, pos + part.size()))
    ++count;
  return count;
}

}  // namespace tolvaran::testing

#pragma once
// A dictionary module may name a word after a sense that is no noun ("bear" the verb) and keep
// the word's noun reading as a surface of its own, the word followed by this suffix ("bear
// (noun)"): a question that reads the word as a noun ("a bear") looks that up first.
#include <string>
#include <string_view>

namespace tolvaran {

inline constexpr std::string_view kNounReadingSuffix = " (noun)";

inline std::string noun_reading(std::string_view word) {
  std::string text(word);
  text.append(kNounReadingSuffix);
  return text;
}

}  // namespace tolvaran

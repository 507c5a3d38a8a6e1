/*
 * Splits the engine's message after the first "Content: " so that only the quoted file is
 * shortened; the words before it, or a message without that marker, are made printable at full
 * length.
 */
#include "src/search/engine_error_text.h"

#include <string_view>

#include "base/text/printable_text.h"

namespace tolvaran {

std::string engine_error_text(const orvalin::EngineError& error) {
  constexpr std::string_view kQuoteStart = "Content: ";
  const std::string message = error.message();
  const std::size_t quote = message.find(kQuoteStart);
  if (quote == std::string::npos) return printable_text(message);
  const std::string_view text(message);
  const std::size_t start = quote + kQuoteStart.size();
  return printable_text(text.substr(0, start)) + printable_excerpt(text.substr(start), kQuotedFileChars);
}

}  // namespace tolvaran

#pragma once
// The quoted form of texts and paths inside the engine's debug texts: between double quotes,
// with backslash escapes for quotes, backslashes and characters that are not printable.
#include <filesystem>
#include <string>
#include <string_view>

namespace orvalin {

// "a\"b\\c\td": printable characters (ASCII or not) as they are; \t \r \n \0 for those four;
// \u{7f} for any other control or invisible character. Invalid UTF-8 shows as U+FFFD.
std::string debug_quoted(std::string_view text);
std::string debug_quoted(const std::filesystem::path& path);
inline std::string debug_quoted(const std::string& text) { return debug_quoted(std::string_view(text)); }
inline std::string debug_quoted(const char* text) { return debug_quoted(std::string_view(text)); }

}  // namespace orvalin

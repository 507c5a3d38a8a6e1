#pragma once
// Unicode helpers over ICU: lossy UTF-8 decoding, full case mapping and character properties.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tolvaran {

// UTF-8 with every maximal subpart of an invalid sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);
std::string utf8_lossy(std::span<const std::uint8_t> bytes);
bool is_valid_utf8(std::string_view bytes);

// Full Unicode case mapping of a whole string (one character may become several; capital
// sigma becomes final sigma where the Final_Sigma condition holds). Input is taken as lossy UTF-8.
std::string to_lower(std::string_view utf8);
std::string to_upper(std::string_view utf8);

bool is_white_space(char32_t c);   // White_Space
bool is_alphabetic(char32_t c);    // Alphabetic
bool is_numeric(char32_t c);       // general category Nd, Nl or No
bool is_uppercase(char32_t c);     // Uppercase
// General category Cf: zero-width, invisible and bidirectional format characters, tags.
bool is_format_char(char32_t c);

struct DecodedChar {
  char32_t code_point;  // U+FFFD for an invalid sequence
  std::size_t length;   // bytes consumed, at least 1 while pos < text.size()
};
// Decodes one character at `pos` (pos < text.size()); an invalid maximal subpart decodes as
// U+FFFD with its length.
DecodedChar decode_utf8(std::string_view text, std::size_t pos);
void append_utf8(std::string& out, char32_t code_point);

// Removes characters with the White_Space property from both ends.
std::string_view trim_white_space(std::string_view utf8);
bool contains_white_space(std::string_view utf8);

}  // namespace tolvaran

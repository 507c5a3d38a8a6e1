#pragma once
// Text for a JSON string from bytes that should be UTF-8, such as file paths.
#include <string>
#include <string_view>

namespace tolvaran {

// An owned text from bytes that should be UTF-8; each invalid sequence becomes one U+FFFD.
std::string lossy_utf8_string(std::string_view bytes);

}  // namespace tolvaran

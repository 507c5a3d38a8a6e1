#pragma once
// A bound on how deep request bodies nest, checked before they are parsed: a parser builds one
// value per level, so a few megabytes of "[" would otherwise cost hundreds of megabytes.
#include <cstddef>
#include <string_view>

namespace tolvaran {

// Deeper request bodies are refused; no chat client or page request comes near it.
inline constexpr std::size_t kMaxRequestNesting = 64;

// No array or object in `text` opens more than `max_depth` levels deep. Brackets inside JSON
// strings do not count; the text need not be valid JSON (the parser judges that).
bool json_nesting_within(std::string_view text, std::size_t max_depth);

}  // namespace tolvaran

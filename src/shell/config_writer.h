#pragma once
// Writing changed settings back into config.md: the file is edited, not regenerated, so every
// line the user wrote stays in place except those that set a saved key.
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tolvaran {

struct ConfigPair {
  std::string key;    // canonical config.md key
  std::string value;  // written unchanged
};

// The new text of config.md after saving `pairs` into `text` (empty text for a missing file).
std::string rewrite_config_text(std::string_view text, std::span<const ConfigPair> pairs);

// Saves `pairs` into the config.md at `config_file`. Saves are serialised, within the process
// and across processes, over the whole read, change and write; the file is replaced atomically.
// A file that exists but cannot be read or is not UTF-8 is left as it is and the save fails.
// The module key settings are never written by a save. Prints nothing.
Result<void> save_config_md(const std::filesystem::path& config_file, std::span<const ConfigPair> pairs);

}  // namespace tolvaran

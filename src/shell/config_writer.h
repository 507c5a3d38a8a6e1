#pragma once
// Writing changed settings back into config.md: the file is edited, not regenerated, so every
// line the user wrote stays in place except those that set a saved key.
#include <chrono>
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

// How long a save waits for another save (of this or another process) to finish.
inline constexpr std::chrono::milliseconds kConfigSaveLockWait{5000};

// Saves `pairs` into the config.md at `config_file`. Saves are serialised, within the process
// and across processes, over the whole read, change and write; a save that cannot have its
// turn within `lock_wait` fails. The file is replaced atomically; a symbolic link is followed,
// so the file it names is replaced and the link stays, and the file keeps its permissions. A
// file that exists but cannot be read, is larger than config.md may be, is not UTF-8 or is
// read-only is left as it is and the save fails. The module key settings are never written by
// a save. Prints nothing.
Result<void> save_config_md(const std::filesystem::path& config_file, std::span<const ConfigPair> pairs,
                            std::chrono::milliseconds lock_wait = kConfigSaveLockWait);

}  // namespace tolvaran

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

// Saves `pairs` into the config.md at `config_file`. Saves are serialised over the whole read,
// change and write: saves of this process take turns, and a lock on the file's folder keeps
// other processes out. That lock is tried once: a save that finds it held by another process
// fails at once with a message saying so, so that no request thread waits on another program.
// The file is replaced atomically; a symbolic link is followed, so the file it names is
// replaced and the link stays, and the file keeps its permissions. A file that exists but
// cannot be read, is larger than config.md may be, is not UTF-8 or is read-only is left as it
// is and the save fails. The module key settings are never written by a save. Prints nothing.
Result<void> save_config_md(const std::filesystem::path& config_file, std::span<const ConfigPair> pairs);

}  // namespace tolvaran

#pragma once
// The check of a downloaded module file's bytes before anything parses it: the module's
// magic, the digest over the whole file and the publisher's signature at its end.
#include <filesystem>

#include "base/crypto/ed25519.h"
#include "src/modules/module_file.h"

namespace tolvaran {

// kVerified only for the publisher's signed, intact file; kUnchecked when the file is not a
// module file at all (too short, or another magic).
ModuleSignatureStatus check_downloaded_module(const std::filesystem::path& path, const Ed25519PublicKey& publisher_key);

}  // namespace tolvaran

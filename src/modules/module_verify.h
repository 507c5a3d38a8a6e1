#pragma once
// Digest and signature check of an opened module file.
#include "base/crypto/ed25519.h"
#include "src/modules/module_file.h"

namespace tolvaran {

// The publisher's public key compiled into this build.
const Ed25519PublicKey& publisher_public_key();

// Recomputes the file's digest from disk, compares it with the mapped header's digest and
// checks the signature of a signed file against `publisher_key`. Stores the result in the
// module and returns it; never fails otherwise.
ModuleSignatureStatus verify_module_file(const ModuleFile& module, const Ed25519PublicKey& publisher_key);
ModuleSignatureStatus verify_module_file(const ModuleFile& module);

}  // namespace tolvaran

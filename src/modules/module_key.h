#pragma once
// The values from which every module's section key is derived. They are settings
// ("module_key", "module_key_context") whose defaults are built in; they are never printed.
#include <array>
#include <cstdint>

#include "base/crypto/blake3.h"

namespace tolvaran {

struct ModuleKey {
  Key32 constant{};
  std::array<char, 13> context{};
};

ModuleKey default_module_key();

}  // namespace tolvaran

// The publisher's documents: the update manifest's program entry and the module catalogue.
#include <vector>

#include "src/updates/manifest.h"
#include "src/updates/module_catalogue.h"
#include "src/updates/update_check.h"
#include "tests/fuzz/fuzz_targets.h"

namespace tolvaran::fuzz {

void fuzz_update_manifest(std::span<const std::uint8_t> data) {
  const auto manifest = parse_manifest_body(as_text(data));
  if (manifest) (void)program_status_from_manifest(*manifest);
}

// Input that does not parse as a manifest body ends here; the rest is compared with a fixed set of
// installed modules.
void fuzz_module_catalogue(std::span<const std::uint8_t> data) {
  const auto manifest = parse_manifest_body(as_text(data));
  if (!manifest) return;
  // Built on the first call that gets this far and then reused; the second entry leaves its last
  // field empty to cover that case.
  static const std::vector<InstalledModule> installed = {
      {"herbs", "Herbs", "1.2", "2026-01-02"},
      {"minerals", "Minerals", "2.0.1", ""},
  };
  (void)check_module_catalogue(*manifest, installed);
}

}  // namespace tolvaran::fuzz

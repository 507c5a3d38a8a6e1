// Index file footers and composite files.
#include <vector>

#include "engine/storage/composite_file.h"
#include "engine/storage/footer.h"
#include "tests/fuzz/fuzz_targets.h"
#include "tools/engine_kit/storage/ram_directory.h"

namespace tolvaran::fuzz {

// The same bytes go first to the footer parser as bare text, then into an in-memory file that is
// opened through its footer.
void fuzz_footer(std::span<const std::uint8_t> data) {
  (void)orvalin::deserialize_footer(as_text(data));
  orvalin::kit::RamDirectory directory;
  directory.put("seg.idx", std::vector<std::uint8_t>(data.begin(), data.end()));
  if (const auto body = orvalin::open_read_with_footer(directory, "seg.idx")) (void)body->read_bytes();
}

void fuzz_composite_file(std::span<const std::uint8_t> data) {
  const orvalin::FileSlice file(orvalin::OwnedBytes::from_vector({data.begin(), data.end()}));
  const auto composite = orvalin::open_composite_file(file);
  if (!composite) return;
  // The 24 pairs of field 0 to 7 and index 0 to 2 are tried whatever the input declares, so a part
  // that cannot be opened is simply passed over.
  for (std::uint32_t field = 0; field < 8; ++field) {
    for (std::uint64_t index = 0; index < 3; ++index) {
      if (const auto part = composite->open_part(field, index)) (void)part->read_bytes();
    }
  }
}

}  // namespace tolvaran::fuzz

// "meta.json" and the schema inside it.
#include "engine/json/json_parser.h"
#include "engine/schema/index_meta.h"
#include "engine/schema/schema_reader.h"
#include "tests/fuzz/fuzz_targets.h"

namespace tolvaran::fuzz {

void fuzz_meta_json(std::span<const std::uint8_t> data) {
  // A new inventory for each input, so that no segment carries over into the next run.
  auto inventory = orvalin::SegmentMetaInventory::create();
  (void)orvalin::load_index_meta(data, *inventory);
}

void fuzz_schema(std::span<const std::uint8_t> data) {
  // Text that is not JSON stops here; the schema reader takes only a parsed value.
  const auto value = orvalin::json::parse_json(as_text(data));
  if (value) (void)orvalin::deserialize_schema(*value);
}

}  // namespace tolvaran::fuzz

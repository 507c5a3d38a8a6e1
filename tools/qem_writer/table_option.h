#pragma once
// A table's storage given on a command line: NAME=FRAME[,BLOCK_BYTES], where FRAME is "raw",
// "zstd" (at the description's level) or "zstdN" (at level N, 1 to 22). Examples:
// "statements=raw,1024", "facts=zstd9,4096", "sources=zstd1".
#include <cstdint>
#include <string_view>
#include <utility>

#include "base/error.h"
#include "tools/qem_writer/table_storage.h"

namespace tolvaran::writer {

Result<std::pair<std::uint16_t, TableStorage>> parse_table_option(std::string_view text);

}  // namespace tolvaran::writer

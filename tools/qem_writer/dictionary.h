#pragma once
// The section-4 compression dictionary for the statement table's blocks.
#include <cstdint>
#include <span>
#include <vector>

#include "base/error.h"
#include "tools/qem_writer/module_description.h"

namespace tolvaran::writer {

// kNone: empty. kGiven: the description's bytes. kTrained: a zstd dictionary trained from the statement
// rows; when zstd cannot train one (too few or too small samples) the rows themselves, up to
// the capacity, serve as a raw-content dictionary; empty when the statement table is stored raw.
Result<std::vector<std::uint8_t>> make_dictionary(const ModuleDescription& description,
                                                  std::span<const std::vector<std::uint8_t>> statement_rows);

}  // namespace tolvaran::writer

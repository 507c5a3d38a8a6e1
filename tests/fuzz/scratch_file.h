#pragma once
// The file that module targets write each input to, so that it is opened as the program opens
// module files: one per process, rewritten for every input, removed at exit.
#include <cstdint>
#include <filesystem>
#include <span>

namespace tolvaran::fuzz {

const std::filesystem::path& scratch_module_file(std::span<const std::uint8_t> data);

}  // namespace tolvaran::fuzz

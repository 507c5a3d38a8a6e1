/*
 * Writes each input over one temporary file and returns its path, for parsers that open files by
 * path. The next call replaces the contents, so a caller must be done with the file by then.
 */
#include "tests/fuzz/scratch_file.h"

#include <fstream>
#include <random>
#include <string>
#include <system_error>

namespace tolvaran::fuzz {
namespace {

class ScratchFile {
 public:
  ScratchFile()
      : path_(std::filesystem::temp_directory_path() /
              ("tolvaran-fuzz-" + std::to_string(std::random_device{}()) + ".qem")) {}
  ~ScratchFile() {
    // With an error_code, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  const std::filesystem::path& write(std::span<const std::uint8_t> data) {
    // Closed, and so flushed, on return, before the caller opens the path.
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return path_;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace

const std::filesystem::path& scratch_module_file(std::span<const std::uint8_t> data) {
  static ScratchFile scratch;
  return scratch.write(data);
}

}  // namespace tolvaran::fuzz

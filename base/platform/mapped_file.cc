#include "base/platform/mapped_file.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <cerrno>
#include <new>

#include <fmt/format.h>

#include "base/platform/files.h"
#include "base/platform/regular_file.h"
#include "base/platform/unique_fd.h"

namespace tolvaran {
namespace {

std::unexpected<Error> fail_step(const char* step, const std::filesystem::path& path, int error_number) {
  return fail(fmt::format("{} {}: {}", step, path.string(), system_error_text(error_number)));
}

}  // namespace

Result<std::shared_ptr<const MappedFile>> MappedFile::open(const std::filesystem::path& path) {
  auto opened = platform::open_regular_file(path);
  if (!opened) return fail(fmt::format("open {}: {}", path.string(), platform::regular_file_error_text(opened.error())));
  const platform::UniqueFd& fd = opened->fd;
  const struct stat& info = opened->info;
  // off_t is signed 64-bit; a negative size cannot be mapped.
  if (info.st_size < 0) return fail_step("mmap", path, EOVERFLOW);
  const auto size = static_cast<std::size_t>(info.st_size);

  // mmap refuses a zero length, and an empty file has nothing to map.
  if (size == 0) return std::shared_ptr<const MappedFile>(new MappedFile(nullptr, 0));

  void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.get(), 0);
  if (data == MAP_FAILED) return fail_step("mmap", path, errno);
  // The mapping stays valid after the descriptor is closed (when `fd` goes out of scope).
  auto* file = new (std::nothrow) MappedFile(static_cast<const std::uint8_t*>(data), size);
  if (file == nullptr) {
    ::munmap(data, size);
    return fail_step("mmap", path, ENOMEM);
  }
  return std::shared_ptr<const MappedFile>(file);
}

MappedFile::~MappedFile() {
  if (size_ > 0) ::munmap(const_cast<std::uint8_t*>(data_), size_);
}

}  // namespace tolvaran

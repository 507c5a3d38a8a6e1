#include "base/platform/mapped_file.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <new>
#include <utility>

#include <fmt/format.h>

#include "base/platform/file_identity_of_stat.h"
#include "base/platform/files.h"
#include "base/platform/mapping_fault.h"
#include "base/platform/regular_file.h"
#include "base/platform/unique_fd.h"

namespace tolvaran {

std::expected<std::shared_ptr<const MappedFile>, MappedFile::Failure> MappedFile::map(
    const std::filesystem::path& path) {
  const auto failed = [](bool opening, int error_number) { return std::unexpected(Failure{opening, error_number}); };
  auto opened = platform::open_regular_file(path);
  if (!opened) return failed(true, opened.error());
  const platform::UniqueFd& fd = opened->fd;
  const struct stat& info = opened->info;
  // off_t is signed; a negative size, or one the address space cannot hold, cannot be mapped.
  if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) > static_cast<std::uint64_t>(PTRDIFF_MAX)) {
    return failed(false, EOVERFLOW);
  }
  const auto size = static_cast<std::size_t>(info.st_size);

  // mmap refuses a zero length, and an empty file has nothing to map.
  if (size == 0) return std::shared_ptr<const MappedFile>(new MappedFile(nullptr, 0, identity_of(info), -1));

  void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.get(), 0);
  if (data == MAP_FAILED) return failed(false, errno);
  // The mapping stays valid after the descriptor is closed (when `fd` goes out of scope).
  const int fault_entry = remember_mapped_range(data, size, path.string());
  auto* file = new (std::nothrow) MappedFile(static_cast<const std::uint8_t*>(data), size, identity_of(info), fault_entry);
  if (file == nullptr) {
    forget_mapped_range(fault_entry);
    ::munmap(data, size);
    return failed(false, ENOMEM);
  }
  return std::shared_ptr<const MappedFile>(file);
}

Result<std::shared_ptr<const MappedFile>> MappedFile::open(const std::filesystem::path& path) {
  auto mapped = map(path);
  if (mapped) return std::move(*mapped);
  const Failure failure = mapped.error();
  if (failure.opening) {
    return fail(fmt::format("open {}: {}", path.string(), platform::regular_file_error_text(failure.error_number)));
  }
  return fail(fmt::format("mmap {}: {}", path.string(), system_error_text(failure.error_number)));
}

MappedFile::~MappedFile() {
  forget_mapped_range(fault_entry_);
  if (size_ > 0) ::munmap(const_cast<std::uint8_t*>(data_), size_);
}

}  // namespace tolvaran

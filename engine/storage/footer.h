#pragma once
// The footer at the end of every index file the engine writes:
//
//   body | footer record (JSON, L bytes) | L (u32 LE) | magic 1337 (u32 LE)
//
// The record names the engine version and index format that wrote the file and the CRC-32 of
// the body. Readers get the body alone, after the tail and the format were checked.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/storage/byte_sink.h"
#include "engine/storage/directory.h"
#include "engine/storage/version.h"

namespace orvalin {

inline constexpr std::uint32_t kFooterMagic = 1337;
// The tail: the record's length and the magic number, 4 bytes each.
inline constexpr std::size_t kFooterTailBytes = 8;
// The longest footer record a reader accepts.
inline constexpr std::uint32_t kMaxFooterRecordBytes = 50'000;

struct Footer {
  Version version;
  std::uint32_t crc = 0;

  bool operator==(const Footer&) const = default;
};

// The record's JSON in object form ({"version": {...}, "crc": n}, keys in any order, unknown
// keys skipped) or array form ([version, crc]). Failures are I/O errors.
IoResult<Footer> deserialize_footer(std::string_view json_text);
IoResult<Version> deserialize_version(std::string_view json_text);
// Compact JSON, keys in field order.
std::string serialize_footer(const Footer& footer);

// Opens the file through the directory, checks its footer and gives the body. Errors: the
// directory's own; footer damage as IoError naming the path; a format this engine does not
// read as IncompatibleIndex.
OpenReadResult<FileSlice> open_read_with_footer(const Directory& directory, const Path& path);

// A sink that checksums every byte it passes on and, on finish, appends the footer.
class FooterWriter final : public ByteSink {
 public:
  explicit FooterWriter(std::unique_ptr<ByteSink> inner) : inner_(std::move(inner)), crc_(0) {}

  IoResult<std::size_t> write(ByteRun bytes) override;
  IoResult<void> flush() override;
  // Writes the footer straight to the inner sink, then finishes and releases it.
  IoResult<void> finish() override;

 private:
  std::unique_ptr<ByteSink> inner_;
  std::optional<std::uint32_t> crc_;
};

}  // namespace orvalin

/*
 * Appends a versioned, checksummed footer to a file and strips it again on opening. The layout is
 * the body, a JSON record, then a fixed tail holding the record's length and a magic number.
 * FooterWriter passes body bytes through to its sink while updating a running CRC, and finish()
 * adds record and tail. open_read_with_footer works backwards from the end of the file: tail,
 * record, version check, and then a slice of the body alone.
 */
#include "engine/storage/footer.h"

#include <fmt/format.h>

#include <array>

#include "base/bytes/byte_reader.h"
#include "engine/json/json_parser.h"
#include "engine/json/json_read.h"
#include "engine/storage/crc32.h"
#include "engine/storage/invariant.h"
#include "engine/storage/json_failure.h"

namespace orvalin {
namespace {

using json::JsonResult;
using json::JsonValue;

// The order matters: read_version uses a field's position here as its index into slots, so "patch"
// at 2 fills the third slot. Reordering one list without the other would swap values silently.
constexpr std::array<json::RecordField, 4> kVersionFields = {
    {{"major"}, {"minor"}, {"patch"}, {"index_format_version"}}};
constexpr json::RecordShape kVersionShape{"Version", kVersionFields};
// read_footer tells the two fields apart by position: 0 is the version, the other the crc.
constexpr std::array<json::RecordField, 2> kFooterFields = {{{"version"}, {"crc"}}};
constexpr json::RecordShape kFooterShape{"Footer", kFooterFields};

JsonResult<Version> read_version(const JsonValue& value) {
  Version version;
  std::uint32_t* const slots[] = {&version.major, &version.minor, &version.patch, &version.index_format_version};
  auto read = json::read_record(value, kVersionShape, [&](std::size_t field, const JsonValue& v) -> JsonResult<void> {
    auto number = json::read_u32(v);
    if (!number) return std::unexpected(std::move(number.error()));
    *slots[field] = *number;
    return {};
  });
  if (!read) return std::unexpected(std::move(read.error()));
  return version;
}

JsonResult<Footer> read_footer(const JsonValue& value) {
  Footer footer;
  auto read = json::read_record(value, kFooterShape, [&](std::size_t field, const JsonValue& v) -> JsonResult<void> {
    if (field == 0) {
      auto version = read_version(v);
      if (!version) return std::unexpected(std::move(version.error()));
      footer.version = *version;
      return {};
    }
    auto crc = json::read_u32(v);
    if (!crc) return std::unexpected(std::move(crc.error()));
    footer.crc = *crc;
    return {};
  });
  if (!read) return std::unexpected(std::move(read.error()));
  return footer;
}

// Malformed JSON and well-formed JSON of the wrong shape both come back as an IoError, so callers
// handle a single error type.
template <class T>
IoResult<T> parse_with(std::string_view json_text, JsonResult<T> (*reader)(const JsonValue&)) {
  auto value = json::parse_json(json_text);
  if (!value) return io_failure(io_error_from_json(value.error()));
  auto record = reader(*value);
  if (!record) return io_failure(io_error_from_json(record.error()));
  return std::move(*record);
}

// The footer's failure as the open-read error that names the file.
std::unexpected<OpenReadError> footer_failure(IoError error, const Path& path) {
  return std::unexpected(OpenReadError::io(std::move(error), path));
}

}  // namespace

IoResult<Footer> deserialize_footer(std::string_view json_text) { return parse_with<Footer>(json_text, read_footer); }

IoResult<Version> deserialize_version(std::string_view json_text) {
  return parse_with<Version>(json_text, read_version);
}

// Doubled braces are fmt escapes for single ones. Version 1.2.3 with index format 4 and crc 5
// gives {"version":{"major":1,"minor":2,"patch":3,"index_format_version":4},"crc":5}. The keys
// must match the field tables that read_footer uses.
std::string serialize_footer(const Footer& footer) {
  return fmt::format(R"({{"version":{{"major":{},"minor":{},"patch":{},"index_format_version":{}}},"crc":{}}})",
                     footer.version.major, footer.version.minor, footer.version.patch,
                     footer.version.index_format_version, footer.crc);
}

OpenReadResult<FileSlice> open_read_with_footer(const Directory& directory, const Path& path) {
  auto file = directory.open_read(path);
  if (!file) return std::unexpected(std::move(file.error()));
  const std::size_t length = file->len();
  if (length < 4) {
    return footer_failure(
        IoError::unexpected_eof(fmt::format("File corrupted. The file is smaller than 4 bytes (len={}).", length)),
        path);
  }
  // Also keeps length - kFooterTailBytes below from wrapping.
  if (length < kFooterTailBytes) {
    return footer_failure(
        IoError::unexpected_eof(fmt::format("File corrupted. The file is smaller than 8 bytes (len={}).", length)),
        path);
  }

  // With an 8-byte tail, a 1000-byte file has its tail at [992, 1000). A record length of 100 then
  // puts the record at [892, 992) and leaves [0, 892) as the body.
  auto tail = file->read_file_slice_range(length - kFooterTailBytes, length);
  if (!tail) return footer_failure(std::move(tail.error()), path);
  if (tail->len() < kFooterTailBytes) return footer_failure(IoError::failed_to_fill_whole_buffer(), path);
  const std::uint32_t record_length = tolvaran::load_u32_le(tail->data());
  const std::uint32_t magic = tolvaran::load_u32_le(tail->data() + 4);

  // Checked before record_length is used, since without the magic those four bytes need not be a
  // length at all.
  if (magic != kFooterMagic) {
    return footer_failure(
        IoError::invalid_data("Footer magic byte mismatch. File corrupted or index was created using old an orvalin "
                              "version which is not supported anymore. Please use orvalin 0.15 or above to recreate "
                              "the index."),
        path);
  }
  // Bounds the size of the record read below, whatever length a damaged tail claims.
  if (record_length > kMaxFooterRecordBytes) {
    return footer_failure(
        IoError::invalid_data(fmt::format("Footer seems invalid as it suggests a footer len of {}. File is corrupted, "
                                          "or the index was created with a different & old version of orvalin.",
                                          record_length)),
        path);
  }
  const std::size_t footer_size = std::size_t{record_length} + kFooterTailBytes;
  // Keeps the offsets below from wrapping. Equality passes and yields an empty body.
  if (length < footer_size) {
    return footer_failure(IoError::unexpected_eof(fmt::format(
                              "File corrupted. The file is smaller than it's footer bytes (len={}).", footer_size)),
                          path);
  }

  auto record = file->read_file_slice_range(length - footer_size, length - kFooterTailBytes);
  if (!record) return footer_failure(std::move(record.error()), path);
  if (record->len() < record_length) return footer_failure(IoError::failed_to_fill_whole_buffer(), path);
  auto footer = deserialize_footer({reinterpret_cast<const char*>(record->data()), record->len()});
  if (!footer) return footer_failure(std::move(footer.error()), path);

  // Reported as an Incompatibility with both versions rather than as an I/O error, so callers can
  // tell an unsupported format from a damaged file.
  if (!is_readable_index_format(footer->version.index_format_version)) {
    return std::unexpected(
        OpenReadError{Incompatibility{Incompatibility::IndexFormatMismatch{kEngineVersion, footer->version}}});
  }
  // The crc is kept for whole-file checks; opening does not read the body to compare it.
  return file->slice_to(length - footer_size);
}

IoResult<std::size_t> FooterWriter::write(ByteRun bytes) {
  if (!inner_ || !crc_) invariant_failed("write after the footer was written");
  auto written = inner_->write(bytes);
  if (!written) return written;
  // Only the bytes the sink accepted are hashed: if it takes 6 of 10, the caller offers the other
  // 4 again and they are counted then. A failed write leaves the CRC as it was.
  crc_ = crc32_update(*crc_, bytes.first(std::min(*written, bytes.size())));
  return written;
}

IoResult<void> FooterWriter::flush() {
  if (!inner_) invariant_failed("flush after the footer was written");
  return inner_->flush();
}

// Taking crc_ and inner_ out first makes this a one-time step, even if a write below fails: a
// later write, flush or finish stops at its invariant check. Record and tail go straight to the
// inner sink, so the CRC covers the body alone.
IoResult<void> FooterWriter::finish() {
  if (!inner_ || !crc_) invariant_failed("the footer is written once");
  const std::uint32_t crc = *std::exchange(crc_, std::nullopt);
  const std::unique_ptr<ByteSink> inner = std::move(inner_);

  const std::string record = serialize_footer(Footer{kEngineVersion, crc});
  std::array<std::uint8_t, kFooterTailBytes> tail;
  const auto record_length = static_cast<std::uint32_t>(record.size());
  std::memcpy(tail.data(), &record_length, 4);
  std::memcpy(tail.data() + 4, &kFooterMagic, 4);

  auto written = inner->write_fmt(record);
  if (written) written = inner->write_all(tail);
  // The sink is finished even after a failed write, and the write's error then takes precedence
  // over the result of finishing.
  auto finished = inner->finish();
  if (!written) return written;
  return finished;
}

}  // namespace orvalin

/*
 * Opens a columnar file from its end towards its start. The fixed-size footer is cut off and
 * checked first, its directory length then splits the rest into column data and directory, and the
 * directory is opened as a dictionary. The column data stays an unread slice, which the reader
 * keeps for later listings.
 */
#include "engine/columnar/reader/columnar_reader.h"

#include <fmt/format.h>

#include "engine/columnar/reader/le_cursor.h"

namespace orvalin {
namespace {

struct ColumnarFooter {
  std::uint64_t directory_length = 0;
  std::uint32_t num_rows = 0;
  std::uint32_t format_version = 0;
  std::uint32_t magic = 0;
};

// The footer's 20 bytes are all there, so no read below fails.
ColumnarFooter parse_footer(tolvaran::Bytes cursor) {
  ColumnarFooter footer;
  // Each read moves the cursor on, so the order of these four reads is the layout: bytes 0 to 7, 8
  // to 11, 12 to 15 and 16 to 19.
  footer.directory_length = read_u64_le(cursor).value_or(0);
  footer.num_rows = read_u32_le(cursor).value_or(0);
  footer.format_version = read_u32_le(cursor).value_or(0);
  footer.magic = read_u32_le(cursor).value_or(0);
  return footer;
}

}  // namespace

IoResult<FastFieldReaders> open_columnar_reader(FileSlice file, SchemaHandle schema) {
  const std::size_t length = file.len();
  if (length < kColumnarFooterSize) {
    return io_failure(IoError::invalid_data(
        fmt::format("Columnar file of {} bytes is shorter than its {}-byte footer", length, kColumnarFooterSize)));
  }
  auto [body, footer_slice] = split_file_slice(std::move(file), length - kColumnarFooterSize);
  const auto footer_bytes = footer_slice.read_bytes();
  if (!footer_bytes) return io_failure(footer_bytes.error());
  if (footer_bytes->len() != kColumnarFooterSize) return io_failure(IoError::failed_to_fill_whole_buffer());
  const ColumnarFooter footer = parse_footer(footer_bytes->as_slice());

  // Checked before the directory length is used, since that number means nothing in a file of
  // another format.
  if (footer.magic != kColumnarMagic ||
      (footer.format_version != kColumnarVersion1 && footer.format_version != kColumnarVersion2)) {
    return io_failure(IoError::invalid_data("Invalid data"));
  }
  // Keeps the subtraction below from wrapping around. Equality is allowed and leaves empty column
  // data.
  if (footer.directory_length > body.len()) {
    return io_failure(
        IoError::invalid_data(fmt::format("Column directory of {} bytes does not fit in the {} bytes before the footer",
                                          footer.directory_length, body.len())));
  }
  // With a file of 1000 bytes and a directory of 80, the body has 980 bytes, the column data is
  // [0, 900) and the directory [900, 980).
  const std::size_t data_length = body.len() - static_cast<std::size_t>(footer.directory_length);
  auto [column_data, directory_slice] = split_file_slice(std::move(body), data_length);

  auto directory = open_sstable_dictionary(directory_slice);
  if (!directory) return io_failure(std::move(directory.error()));

  auto reader = std::make_shared<const ColumnarReader>(std::move(*directory), std::move(column_data),
                                                       footer.format_version, footer.num_rows);
  return FastFieldReaders{std::move(reader), std::move(schema)};
}

}  // namespace orvalin

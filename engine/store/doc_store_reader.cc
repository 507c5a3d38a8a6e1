/*
 * Opens a store from its end backwards: the footer is cut off, its data length splits the rest
 * into blocks and skip index, and the skip index is parsed into layers. The blocks are passed on
 * as an unread slice. The first step that fails ends the opening with its error.
 */
#include "engine/store/doc_store_reader.h"

#include <fmt/format.h>

#include "engine/store/doc_store_footer.h"

namespace orvalin {

IoResult<DocStoreReader> open_doc_store(FileSlice file, std::size_t cache_blocks) {
  const std::size_t length = file.len();
  // Keeps the subtraction below from wrapping. A file of exactly 28 bytes passes but is refused
  // later, since even an empty skip index needs a byte for its layer count.
  if (length < kDocStoreFooterSize) {
    return io_failure(IoError::unexpected_eof(
        fmt::format("File corrupted. The file is smaller than Footer::SIZE_IN_BYTES (len={}).", length)));
  }
  auto [body, footer_slice] = split_file_slice(std::move(file), length - kDocStoreFooterSize);
  const auto footer_bytes = footer_slice.read_bytes();
  if (!footer_bytes) return io_failure(footer_bytes.error());
  const auto footer = read_doc_store_footer(footer_bytes->as_slice());
  if (!footer) return io_failure(footer.error());

  // Checked in 64 bits before the cast below. In a 128-byte file the body is 100 bytes, so a data
  // length of 90 leaves 10 for the skip index.
  if (footer->data_len > body.len()) {
    return io_failure(IoError::invalid_data(
        fmt::format("Doc store data length {} exceeds the {} bytes before the footer", footer->data_len, body.len())));
  }
  auto [data, skip_slice] = split_file_slice(std::move(body), static_cast<std::size_t>(footer->data_len));
  auto skip_bytes = skip_slice.read_bytes();
  if (!skip_bytes) return io_failure(std::move(skip_bytes.error()));
  // Taken before the bytes are moved into the parser.
  const std::uint64_t skip_index_len = skip_bytes->len();
  auto skip_index = read_skip_index(std::move(*skip_bytes));
  if (!skip_index) return io_failure(std::move(skip_index.error()));

  DocStoreReader reader{
      .cache = cache_blocks == 0 ? nullptr : std::make_unique<BlockCache>(cache_blocks),
      .data = std::move(data),
      .skip_index = std::make_shared<const SkipIndex>(std::move(*skip_index)),
      .data_len = footer->data_len,
      .skip_index_len = skip_index_len,
      .decompressor_id = footer->decompressor_id,
      .doc_store_version = static_cast<std::uint8_t>(footer->doc_store_version),
  };
  return reader;
}

}  // namespace orvalin

/*
 * Parses the value of a --table option into a section id and the storage settings for that table.
 * The text is split at the first equals sign and then at the first comma, and each part is checked
 * in turn, so the first bad part decides the error.
 */
#include "tools/qem_writer/table_option.h"

#include <charconv>

#include <fmt/format.h>

#include "src/modules/module_format.h"

namespace tolvaran::writer {
namespace {

// Succeeds only when the whole text is a number that fits T; "9x" fails because parsing stops
// before the end.
template <class T>
bool parse_decimal(std::string_view text, T& out) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc{} && end == text.data() + text.size() && !text.empty();
}

}  // namespace

Result<std::pair<std::uint16_t, TableStorage>> parse_table_option(std::string_view text) {
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return fail(fmt::format("--table {:?}: expected NAME=FRAME[,BLOCK_BYTES]", text));
  const std::string_view name = text.substr(0, equals);
  std::string_view frame = text.substr(equals + 1);
  std::string_view bytes;
  if (const std::size_t comma = frame.find(','); comma != std::string_view::npos) {
    bytes = frame.substr(comma + 1);
    frame = frame.substr(0, comma);
  }
  const std::optional<std::uint16_t> id = table_section_id(name);
  if (!id) return fail(fmt::format("--table {:?}: unknown table {:?}", text, name));

  TableStorage storage;
  if (frame == "raw") {
    storage.frame = FrameKind::kRaw;
  } else if (frame.starts_with("zstd")) {
    const std::string_view level = frame.substr(4);
    int n = 0;
    // Plain "zstd" leaves the level at the default of TableStorage, while "zstd19" sets it to 19.
    if (!level.empty()) {
      if (!parse_decimal(level, n) || n < 1 || n > 22) {
        return fail(fmt::format("--table {:?}: the level is not a number from 1 to 22", text));
      }
      storage.level = n;
    }
  } else {
    return fail(fmt::format("--table {:?}: the frame is not \"raw\", \"zstd\" or \"zstdN\"", text));
  }
  // A trailing comma leaves bytes empty, so it is tested separately; "raw," then fails to parse
  // instead of passing as "raw".
  if (!bytes.empty() || text.ends_with(',')) {
    std::size_t n = 0;
    if (!parse_decimal(bytes, n) || n == 0 || n > qem::kMaxDeclaredSize) {
      return fail(fmt::format("--table {:?}: the block size is not a positive number of bytes", text));
    }
    storage.block_bytes = n;
  }
  return std::pair{*id, storage};
}

}  // namespace tolvaran::writer

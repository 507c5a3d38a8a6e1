/*
 * Turns the layout members of a JSON description into fields of ModuleDescription, refusing wrong
 * types, numbers out of range and unknown names inside the header, blocks and table entries.
 * read_layout_options runs the readers in a fixed order and stops at the first failure. Fields set
 * before that point keep their new values, so the description is only complete when the call
 * succeeds. The dictionary, index and seed files are loaded during the same call, and their errors
 * carry the name of the member that gave the path.
 */
#include "tools/qem_writer/layout_json.h"

#include <charconv>
#include <string_view>

#include <fmt/format.h>

#include "base/platform/files.h"
#include "base/text/hex.h"
#include "src/modules/module_format.h"
#include "tools/qem_writer/signing_seed.h"

namespace tolvaran::writer {
namespace {

using json::Json;

// Decimal digits only, whole text.
template <class T>
bool parse_decimal(std::string_view text, T& out) {
  // from_chars skips no leading space and takes no plus sign, and it reports a number too large
  // for T as an error. Comparing the end pointer refuses trailing text, so "3x" fails although its
  // first digit parses.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc{} && end == text.data() + text.size() && !text.empty();
}

// "1.2.3" or [1, 2, 3].
Result<void> read_version(const Json& value, HeaderDescription& header) {
  // The parts are gathered here first, so a version that fails halfway leaves the header's three
  // fields as they were.
  std::array<std::uint16_t, 3> parts{};
  bool valid = false;
  if (value.is_string()) {
    std::string_view text = value.get_ref<const std::string&>();
    const std::size_t first = text.find('.');
    const std::size_t second = first == std::string_view::npos ? first : text.find('.', first + 1);
    valid = second != std::string_view::npos && parse_decimal(text.substr(0, first), parts[0]) &&
            parse_decimal(text.substr(first + 1, second - first - 1), parts[1]) &&
            parse_decimal(text.substr(second + 1), parts[2]);
  } else if (value.is_array() && value.size() == 3) {
    valid = true;
    for (std::size_t i = 0; i < 3 && valid; ++i) {
      // The range is tested before the cast, which would otherwise turn 65536 into 0. The loop
      // condition ends the loop at the first bad element.
      valid = value[i].is_number_unsigned() && value[i].get<std::uint64_t>() <= 0xFFFF;
      if (valid) parts[i] = static_cast<std::uint16_t>(value[i].get<std::uint64_t>());
    }
  }
  if (!valid) return fail("header.version: expected \"major.minor.patch\" or three numbers");
  header.version_major = parts[0];
  header.version_minor = parts[1];
  header.version_patch = parts[2];
  return {};
}

Result<void> read_header(const Json& value, HeaderDescription& h) {
  const std::string path = "header";
  if (auto ok = json::expect_object(value, path); !ok) return ok;
  // This result is carried through the rest of the function: each read runs only while it holds
  // success, so the first error is the one returned.
  auto ok = json::allow_only(value, path,
                             {"form", "header_length", "version", "build_time", "display_time", "salt",
                              "directory_entry_size", "extra_flags"});
  if (ok && value.contains("form")) {
    auto form = json::to_string(value["form"], "header.form");
    if (!form) return std::unexpected(form.error());
    if (*form != "long" && *form != "short") return fail("header.form: expected \"long\" or \"short\"");
    // Without a "form" member the value already in the header description stays.
    h.long_form = *form == "long";
  }
  if (ok && value.contains("version")) ok = read_version(value["version"], h);
  // The display time defaults to the build time, so it is read after it.
  if (ok) ok = json::read_optional_uint(value, path, "build_time", UINT64_MAX, [&](auto n) { h.build_time = h.display_time = n; });
  if (ok) ok = json::read_optional_uint(value, path, "display_time", UINT64_MAX, [&](auto n) { h.display_time = n; });
  if (ok) ok = json::read_optional_uint(value, path, "header_length", 0xFFFF, [&](auto n) { h.header_length = n; });
  // The upper limit equals the largest value of the target type, so the cast cannot cut anything
  // off. The same holds for extra_flags below.
  if (ok) ok = json::read_optional_uint(value, path, "directory_entry_size", 0xFFFFFFFF, [&](auto n) {
    h.directory_entry_size = static_cast<std::uint32_t>(n);
  });
  if (ok) ok = json::read_optional_uint(value, path, "extra_flags", 0xFF, [&](auto n) {
    h.extra_flags = static_cast<std::uint8_t>(n);
  });
  if (ok && value.contains("salt")) {
    auto text = json::to_string(value["salt"], "header.salt");
    if (!text) return std::unexpected(text.error());
    // Decoding goes into a local array, so h.salt is set only when the whole text was valid. Left
    // unset, it makes build_module derive a salt from the content.
    std::array<std::uint8_t, 16> salt;
    if (!decode_hex(*text, salt)) return fail("header.salt: expected 32 hex digits");
    h.salt = salt;
  }
  return ok;
}

// {"target_bytes": n, "rows_per_block": n or {"<section id>": n}}
Result<void> read_blocks(const Json& value, BlockSizing& sizing) {
  if (auto ok = json::expect_object(value, "blocks"); !ok) return ok;
  auto ok = json::allow_only(value, "blocks", {"target_bytes", "rows_per_block"});
  if (ok) ok = json::read_optional_uint(value, "blocks", "target_bytes", SIZE_MAX, [&](auto n) { sizing.target_bytes = n; });
  // Covers two cases with one return: a failed read hands back its error, and an absent member
  // hands back success with the row limits untouched.
  if (!ok || !value.contains("rows_per_block")) return ok;
  const Json& rows = value["rows_per_block"];
  // Tests for any number, so that -1 or 2.5 reaches to_uint and gets its message about integers
  // instead of the one about an expected object.
  if (rows.is_number()) {
    auto n = json::to_uint(rows, "blocks.rows_per_block", 0xFFFFFFFF);
    if (!n) return std::unexpected(n.error());
    // One number applies to each section id listed here. Other ids get no entry, and for an id
    // without one the builder's cut_for passes a row limit of 0.
    for (const std::uint16_t id : {5, 6, 7, 8, 9, 10, 12, 13, 14}) sizing.rows_per_block[id] = static_cast<std::uint32_t>(*n);
    return {};
  }
  if (auto is_object = json::expect_object(rows, "blocks.rows_per_block"); !is_object) return is_object;
  // JSON member names are texts, so the section id has to be parsed from the name. Ids are not
  // limited to the list above: each one that fits 16 bits is stored, while "70000" or "five" is
  // refused.
  for (const auto& [id_text, count] : rows.items()) {
    const std::string path = json::member_path("blocks.rows_per_block", id_text);
    std::uint16_t id = 0;
    if (!parse_decimal(id_text, id)) return fail(path + ": not a section id");
    auto n = json::to_uint(count, path, 0xFFFFFFFF);
    if (!n) return std::unexpected(n.error());
    sizing.rows_per_block[id] = static_cast<std::uint32_t>(*n);
  }
  return {};
}

// {"<table name>": {"frame": "zstd" or "raw", "level": n, "block_bytes": n}, ...}; a table named
// here replaces its default storage whole.
Result<void> read_tables(const Json& value, TableStorageMap& tables) {
  if (auto ok = json::expect_object(value, "tables"); !ok) return ok;
  for (const auto& [name, entry] : value.items()) {
    const std::string path = json::member_path("tables", name);
    // The map is keyed by section id, so the name is translated first, and a misspelt table name
    // fails instead of adding an entry that nothing reads.
    const std::optional<std::uint16_t> id = table_section_id(name);
    if (!id) return fail(path + ": not a table name");
    auto ok = json::expect_object(entry, path);
    if (ok) ok = json::allow_only(entry, path, {"frame", "level", "block_bytes"});
    if (!ok) return ok;
    // Starts from the defaults for every entry. A level left out falls back to the module's
    // compression_level, and block_bytes left out falls back to target_bytes from "blocks"; the
    // builder makes both choices.
    TableStorage storage;
    if (entry.contains("frame")) {
      auto frame = json::to_string(entry["frame"], path + ".frame");
      if (!frame) return std::unexpected(frame.error());
      if (*frame != "zstd" && *frame != "raw") return fail(path + ".frame: expected \"zstd\" or \"raw\"");
      storage.frame = *frame == "raw" ? FrameKind::kRaw : FrameKind::kCompressed;
    }
    ok = json::read_optional_uint(entry, path, "level", 22, [&](auto n) { storage.level = static_cast<int>(n); });
    if (ok) ok = json::read_optional_uint(entry, path, "block_bytes", qem::kMaxDeclaredSize, [&](auto n) {
      storage.block_bytes = static_cast<std::size_t>(n);
    });
    if (!ok) return ok;
    // Checked after both members are read, so their order in the JSON does not matter. The entry
    // reaches the map only once it has passed.
    if (storage.frame == FrameKind::kRaw && storage.level) return fail(path + ".level: a raw frame has no level");
    tables[*id] = storage;
  }
  return {};
}

Result<std::filesystem::path> relative_path(const std::filesystem::path& base_dir, const Json& value,
                                            std::string_view path) {
  auto name = json::to_string(value, path);
  if (!name) return std::unexpected(name.error());
  // The path operator appends a relative name to base_dir, while an absolute name replaces
  // base_dir altogether.
  return base_dir / *name;
}

Result<std::vector<std::uint8_t>> read_relative(const std::filesystem::path& base_dir, const Json& value,
                                                std::string_view path) {
  auto file = relative_path(base_dir, value, path);
  if (!file) return std::unexpected(file.error());
  auto bytes = read_whole_file(*file);
  // The member's path is put in front of the file error, so the message shows which entry of the
  // description led to the file.
  if (!bytes) return fail(fmt::format("{}: {}", path, bytes.error().message));
  return bytes;
}

Result<void> read_dictionary(const Json& root, const std::filesystem::path& base_dir, ModuleDescription& description) {
  if (root.contains("dictionary")) {
    auto mode = json::to_string(root["dictionary"], "dictionary");
    if (!mode) return std::unexpected(mode.error());
    if (*mode != "none" && *mode != "trained") return fail("dictionary: expected \"none\" or \"trained\"");
    description.dictionary = *mode == "trained" ? DictionaryMode::kTrained : DictionaryMode::kNone;
  }
  // The capacity may be at most 1 << 24, which is 16777216. An absent member leaves the default in
  // place.
  auto ok = json::read_optional_uint(root, "", "dictionary_capacity", 1u << 24,
                                     [&](auto n) { description.dictionary_capacity = n; });
  if (!ok || !root.contains("dictionary_file")) return ok;
  auto bytes = read_relative(base_dir, root["dictionary_file"], "dictionary_file");
  if (!bytes) return std::unexpected(bytes.error());
  // Set last, so a given file wins over the "dictionary" mode read above, even when that says
  // "none".
  description.dictionary = DictionaryMode::kGiven;
  description.dictionary_bytes = std::move(*bytes);
  return {};
}

}  // namespace

Result<void> read_layout_options(const Json& root, const std::filesystem::path& base_dir, ModuleDescription& description) {
  // A default-constructed result counts as success, so the first member that is present gets read
  // and absent ones change nothing.
  Result<void> ok;
  if (root.contains("header")) ok = read_header(root["header"], description.header);
  if (ok && root.contains("blocks")) ok = read_blocks(root["blocks"], description.blocks);
  if (ok && root.contains("tables")) ok = read_tables(root["tables"], description.tables);
  if (ok) ok = read_dictionary(root, base_dir, description);
  // The module-wide level. A table with its own level in "tables" uses that one instead.
  if (ok) ok = json::read_optional_uint(root, "", "compression_level", 22,
                                        [&](auto n) { description.compression_level = static_cast<int>(n); });
  if (ok && root.contains("always_write_optional_tables")) {
    auto flag = json::to_bool(root["always_write_optional_tables"], "always_write_optional_tables");
    if (!flag) return std::unexpected(flag.error());
    description.always_write_optional_tables = *flag;
  }
  if (!ok) return ok;
  if (root.contains("search_index_file")) {
    // The bytes are taken as the finished section content, and their presence makes build_module
    // skip building an index from the facts.
    auto bytes = read_relative(base_dir, root["search_index_file"], "search_index_file");
    if (!bytes) return std::unexpected(bytes.error());
    description.search_index = std::move(*bytes);
  }
  if (root.contains("signing_key_file")) {
    // Only the path is resolved here, because read_seed_file does its own reading and returns a
    // seed rather than raw bytes.
    auto file = relative_path(base_dir, root["signing_key_file"], "signing_key_file");
    if (!file) return std::unexpected(file.error());
    auto seed = read_seed_file(*file);
    if (!seed) return fail("signing_key_file: " + seed.error().message);
    description.signing_seed = *seed;
  }
  return {};
}

}  // namespace tolvaran::writer

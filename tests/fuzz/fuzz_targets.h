#pragma once
// The fuzz targets: each reads any bytes through one parser of outside data and must end
// without a crash, a leak or undefined behaviour, whatever the bytes. The libFuzzer build wraps
// each in its own program; the test build replays the seeds and saved crashers through them.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tolvaran::fuzz {

using FuzzEntry = void (*)(std::span<const std::uint8_t> data);

struct FuzzTarget {
  std::string_view name;  // also the folder of its crashers and seeds
  FuzzEntry entry;
};

void fuzz_module_file(std::span<const std::uint8_t> data);
void fuzz_search_index(std::span<const std::uint8_t> data);
void fuzz_footer(std::span<const std::uint8_t> data);
void fuzz_composite_file(std::span<const std::uint8_t> data);
void fuzz_meta_json(std::span<const std::uint8_t> data);
void fuzz_schema(std::span<const std::uint8_t> data);
void fuzz_fst(std::span<const std::uint8_t> data);
void fuzz_term_info_store(std::span<const std::uint8_t> data);
void fuzz_sstable(std::span<const std::uint8_t> data);
void fuzz_postings(std::span<const std::uint8_t> data);
void fuzz_columns(std::span<const std::uint8_t> data);
void fuzz_doc_store(std::span<const std::uint8_t> data);
void fuzz_config_md(std::span<const std::uint8_t> data);
void fuzz_http_request(std::span<const std::uint8_t> data);
void fuzz_chat_body(std::span<const std::uint8_t> data);
void fuzz_update_manifest(std::span<const std::uint8_t> data);
void fuzz_module_catalogue(std::span<const std::uint8_t> data);

// Every target, in a fixed order.
std::span<const FuzzTarget> fuzz_targets();

// Stops the run with `what` on standard error when a reader breaks a promise of its interface
// (a walk that does not end, a seek that lands before its target): a fault like a crash.
void fuzz_expect(bool holds, std::string_view what);

inline std::string_view as_text(std::span<const std::uint8_t> data) {
  return {reinterpret_cast<const char*>(data.data()), data.size()};
}

}  // namespace tolvaran::fuzz

#pragma once
// Module files for the reader's benchmarks, built with the module writer into a folder under
// the system's temporary directory and reused by later runs while they still open and hold
// what was asked for.
#include <cstdint>
#include <filesystem>

namespace tolvaran::bench {

// The folder that holds the fixtures (created on first use).
std::filesystem::path fixture_folder();

// A module of `fact_count` facts about fact_count / 10 entities named "e0000000", ...,
// with short statements from a small word pool, table blocks of about 4 KiB and the writer's
// usual compression (level 9, trained statement dictionary).
std::filesystem::path fact_module(std::uint32_t fact_count);

// A module of exactly `total_bytes` bytes, signed with the development key, nearly all of
// them an opaque search index.
std::filesystem::path padded_module(std::uint64_t total_bytes);

// A folder of `module_count` modules (distinct slugs) of `facts_each` facts each.
std::filesystem::path module_folder(std::uint32_t module_count, std::uint32_t facts_each);

// A folder of `copies` byte-identical copies ("c00.qem", ...) of one module of `facts` facts that
// carries the search index the writer builds from its facts.
std::filesystem::path indexed_module_copies(std::uint32_t copies, std::uint32_t facts);

}  // namespace tolvaran::bench

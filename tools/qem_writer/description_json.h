#pragma once
// Reading a ModuleDescription from its JSON description. Example:
//
//   {
//     "metadata": {"module_slug": "herbs", "module_name": "Herbs", "built_at": "2025-03-01"},
//     "header": {"version": "1.0.0", "build_time": 1740830400},
//     "relations": [{"name": "TREATS_CONDITION", "surfaces": ["treats", "helps with"]}],
//     "entities": ["ginger", "nausea"],
//     "aliases": {"zingiber officinale": "ginger"},
//     "sources": [{"key": "ginger-review", "title": "Ginger review", "locator": "https://example.org/ginger"}],
//     "facts": [{"key": "g1", "subject": "ginger", "relation": "TREATS_CONDITION", "object": "nausea",
//                "confidence": 0.9, "evidence": 3, "source": "ginger-review",
//                "statement": "Ginger may ease nausea."}],
//     "groups": [{"statement": "Ginger eases nausea.", "facts": ["g1"]}],
//     "summaries": [{"key": ["t", "ginger", "does"], "sentences": [["Ginger may ease nausea.", ["g1"]]]}],
//     "dictionary": "trained",
//     "signing_key_file": "dev-seed.hex"
//   }
//
// Facts, sources and group members are referenced by index or by their "key". A summary has
// either an opaque "document" or "sentences" ([text, [fact references]] pairs, written as the
// document {"s": [[text, [fact ids]], ...]}); a key given as an array is joined with 0x1F.
// Other members: "always_write_optional_tables", "dictionary_capacity", "dictionary_file",
// "search_index_file", "compression_level", "blocks" ({"target_bytes": n, "rows_per_block": n or
// {"<section id>": n}}), "tables" ({"<table name>": {"frame": "zstd" or "raw", "level": n,
// "block_bytes": n}}: a named table replaces its entry in default_table_storage(), table_storage.h;
// the level and block size default to "compression_level" and "blocks"), and in "header": "form" ("long"/"short"), "header_length",
// "display_time" (defaults to build_time), "salt" (32 hex digits), "directory_entry_size",
// "extra_flags". File paths are relative to the description's folder.
#include <filesystem>
#include <string_view>

#include "base/error.h"
#include "tools/qem_writer/module_description.h"

namespace tolvaran::writer {

Result<ModuleDescription> parse_module_description(std::string_view json_text, const std::filesystem::path& base_dir);

// Errors are prefixed with the file's path.
Result<ModuleDescription> load_module_description(const std::filesystem::path& path);

}  // namespace tolvaran::writer

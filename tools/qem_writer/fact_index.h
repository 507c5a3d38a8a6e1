#pragma once
// The module's search index: one engine document per fact (statement, subject, object,
// relation, kind, topic and the fact id), and the "QEIX" section that carries the index files
// inside the module file.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "base/error.h"
#include "tools/engine_kit/index/index_kit.h"
#include "tools/qem_writer/id_assignment.h"
#include "tools/qem_writer/module_description.h"

namespace tolvaran::writer {

// The value of the `kind` field of every fact's document.
inline constexpr std::string_view kFactDocumentKind = "fact";

// One document per fact, in fact-id order, so document n holds fact id n: the statement, the
// subject (also the topic), the object and relation when the fact has them, the kind
// kFactDocumentKind and the fact id.
std::vector<orvalin::kit::Document> fact_documents(const ModuleDescription& description, const IdAssignment& ids);

// The id of the index's segment: a hash of the metadata and of every fact's texts, so that the
// same description always gives the same id and two modules never share one (a program that
// opens several modules' indexes tells their segments apart by it).
orvalin::SegmentId fact_index_segment_id(const ModuleDescription& description, const IdAssignment& ids);

// The index of fact_documents in one segment (none without facts), "meta.json" first.
Result<orvalin::kit::IndexFiles> build_fact_index(const ModuleDescription& description, const IdAssignment& ids);

// Header ("QEIX", version 1, file count, table length), the table of (name, offset, length)
// entries, then every file's bytes in table order; offsets count from the section's start.
Result<std::vector<std::uint8_t>> encode_index_section(const orvalin::kit::IndexFiles& files);

// Writes the index files into `folder`, creating it; files already there with the same names
// are replaced.
Result<void> write_index_folder(const std::filesystem::path& folder, const orvalin::kit::IndexFiles& files);

// "<dir>/<stem>.index" beside a module file path.
std::filesystem::path index_folder_for(const std::filesystem::path& module_path);

}  // namespace tolvaran::writer

/*
 * Turns a list of loaded modules into one SearchIndexSet. For each module, find_index chooses a
 * Directory, either over the index embedded in the module's mapping or over the index folder, and
 * open_module_index takes it through metadata, schema check and reader to a ModuleSearchIndex. A
 * fault in one module goes to the report callback as a line and costs only that module its index.
 * The indexes that opened keep the order of the modules, and their number decides whether a worker
 * pool is started for the set.
 */
#include "src/search/open_search_indexes.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "base/platform/console.h"
#include "base/platform/files.h"
#include "base/text/unicode.h"
#include "engine/index/index.h"
#include "engine/index/index_reader.h"
#include "engine/schema/index_meta.h"
#include "engine/storage/managed_directory.h"
#include "engine/storage/mmap_directory.h"
#include "src/search/embedded_index.h"
#include "src/search/engine_error_text.h"
#include "src/search/engine_module_index.h"
#include "src/search/index_folder_failure.h"
#include "src/search/index_names.h"
#include "src/search/module_index_schema.h"
#include "src/search/qem_directory.h"

namespace tolvaran {
namespace {

// With fewer indexes than this no pool is made, and the set searches them one after another on the
// calling thread.
constexpr std::size_t kMinPooledIndexes = 3;
constexpr std::size_t kMaxPoolThreads = 8;
// Used when the system reports no processor count, so that an unknown count does not turn into a
// pool of zero threads.
constexpr std::size_t kPoolThreadsWithoutCount = 2;

// The conversion is lossy, so a path that is not valid UTF-8 can still be named in a message.
std::string shown(const std::filesystem::path& path) { return utf8_lossy(path.native()); }

// Where one module's index comes from, and how messages name it.
struct IndexPlace {
  // Moved out when the managed directory is opened; the two fields below stay valid after that and
  // are still needed for messages.
  std::unique_ptr<orvalin::Directory> directory;
  std::filesystem::path shown_as;
  bool embedded = false;
};

// The module stays loaded without its index: the line says so, rather than that it was skipped.
std::string index_damaged_line(const std::filesystem::path& module) {
  return fmt::format("{}: its search index is damaged; its facts are still found by name\n", shown(module));
}

// The embedded index, the index folder, or none (reported when that is a fault).
std::optional<IndexPlace> find_index(const ModuleIndexSource& module, const SearchOpenReport& report) {
  // A copy of the shared pointer, so moving or resetting it below leaves the caller's mapping in
  // place.
  std::shared_ptr<const MappedFile> mapping = module.mapping;
  if (!mapping) {
    auto mapped = MappedFile::map(module.path);
    if (!mapped) {
      report(fmt::format("{}: its search index cannot be read ({}); its facts are still found by name\n",
                         shown(module.path), system_error_text(mapped.error().error_number)));
      return std::nullopt;
    }
    mapping = std::move(*mapped);
  }
  // The result has three outcomes: an error means a damaged index, an empty optional means the
  // file embeds none and the folder is tried, and a table means the embedded index is used.
  auto table = find_embedded_index(mapping->bytes());
  if (!table) {
    report(index_damaged_line(module.path));
    return std::nullopt;
  }
  if (*table) {
    // The first dereference opens the result, the second the optional inside it. The detailed
    // message from make is not passed on; the user sees the general line about a damaged index.
    auto directory = QemDirectory::make(module.path, std::move(mapping), std::move(**table));
    if (!directory) {
      report(index_damaged_line(module.path));
      return std::nullopt;
    }
    return IndexPlace{std::make_unique<QemDirectory>(std::move(*directory)), module.path, true};
  }

  // Nothing embedded was found, so this reference is given up before the folder is opened instead
  // of holding a mapping made here any longer.
  mapping.reset();
  const std::filesystem::path folder = index_folder_path(module.path);
  std::error_code error;
  // The error_code overload does not throw. A folder that is absent, or whose status cannot be
  // read, counts as no index and is passed over without a line.
  if (!std::filesystem::is_directory(folder, error)) return std::nullopt;
  auto opened = orvalin::open_mmap_directory(folder);
  if (!opened) {
    report(index_folder_failure_line(shown(folder), orvalin::EngineError(std::move(opened.error()))));
    return std::nullopt;
  }
  return IndexPlace{std::make_unique<orvalin::MmapDirectory>(std::move(*opened)), folder, false};
}

// Opens the index in a fixed order: directory, metadata, schema check, tokenizer, reader. Each
// step uses the result of the one before, and the first failure is reported and ends the work for
// this module.
std::optional<ModuleSearchIndex> open_module_index(const ModuleIndexSource& module, const SearchOpenReport& report) {
  std::optional<IndexPlace> place = find_index(module, report);
  if (!place) return std::nullopt;
  // Captures place by reference and reads only its name and its embedded flag, so it can still be
  // called after the directory has been moved out.
  const auto engine_failure = [&](const orvalin::EngineError& error) {
    if (place->embedded) {
      report(fmt::format("skipped the index inside {}: {}\n", shown(place->shown_as), engine_error_text(error)));
    } else {
      report(index_folder_failure_line(shown(place->shown_as), error));
    }
  };

  auto managed = orvalin::open_managed_directory(std::move(place->directory));
  if (!managed) {
    engine_failure(managed.error());
    return std::nullopt;
  }
  // The same inventory is used to read the metadata and is then handed to the index, so it must
  // not be moved before build_index.
  auto inventory = orvalin::SegmentMetaInventory::create();
  auto metas = orvalin::read_index_meta(*managed, *inventory);
  if (!metas) {
    engine_failure(metas.error());
    return std::nullopt;
  }
  orvalin::Index index = orvalin::build_index(std::move(*managed), *metas, std::move(inventory));
  // Checked before a reader is opened, so an index with the old schema gets a message that tells
  // the user to recompile instead of an engine error.
  if (is_old_module_index_schema(*index.schema())) {
    report(fmt::format("skipped index {}: built for the old module format; recompile the module\n",
                       shown(place->shown_as)));
    return std::nullopt;
  }
  index.tokenizers().register_tokenizer(kEntityAnalyzerName, make_entity_analyzer());

  auto reader = orvalin::open_index_reader(index);
  if (!reader) {
    report(fmt::format("skipped index {}: {}\n", shown(place->shown_as), engine_error_text(reader.error())));
    return std::nullopt;
  }
  ModuleSearchIndex opened;
  opened.name = module_index_name(module.path);
  // The count is taken while the reader is still here; the next statement moves it into the
  // backend.
  opened.doc_count = reader->searcher().num_docs();
  opened.backend = std::make_shared<EngineModuleIndex>(std::move(*reader));
  // Has to be set explicitly: the member's default text was built when the object was created,
  // before the name was filled in.
  opened.shown_as = fmt::format("{}{}", place->embedded ? "the index inside " : "index ", shown(place->shown_as));
  return opened;
}

}  // namespace

void report_search_open_to_standard_error(std::string_view line) { report_search_to_standard_error(line); }

// For example, 2 indexes give 0 (no pool), 12 indexes on 4 processors give 4, 20 indexes on 16
// processors give 8, and 5 indexes with an unknown processor count give 2.
std::size_t search_pool_size(std::size_t indexes, std::size_t processors) {
  if (indexes < kMinPooledIndexes) return 0;
  // Must come before the minimum, where a processor count of 0 would win and be read as no pool.
  if (processors == 0) return kPoolThreadsWithoutCount;
  return std::min({kMaxPoolThreads, indexes, processors});
}

Result<std::unique_ptr<SearchIndexSet>> open_search_indexes(std::span<const ModuleIndexSource> modules,
                                                            const SearchOpenReport& report) {
  std::vector<ModuleSearchIndex> indexes;
  for (const ModuleIndexSource& module : modules) {
    if (auto opened = open_module_index(module, report)) indexes.push_back(std::move(*opened));
  }
  if (indexes.empty()) return fail(std::string(kNoUsableSearchIndex));
  std::unique_ptr<WorkerPool> pool;
  // A size of 0 skips the block and leaves the pool null, which the set accepts. The size is
  // computed here, before the indexes are moved into the set.
  if (const std::size_t threads = search_pool_size(indexes.size(), std::thread::hardware_concurrency())) {
    pool = WorkerPool::start(threads, "search-");
  }
  return std::make_unique<SearchIndexSet>(std::move(indexes), std::move(pool), report);
}

}  // namespace tolvaran

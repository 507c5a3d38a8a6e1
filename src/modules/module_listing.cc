/*
 * Describes loaded modules by gathering fields already decoded in each ModuleFile, a few metadata
 * strings and the file's size on disk. next_module_info walks the base with a position the caller
 * keeps, and list_module_infos drives it from 0 to the end. The position is an index into
 * base.modules, so a walk makes sense only while that list stays the same.
 */
#include "src/modules/module_listing.h"

#include "base/platform/files.h"
#include "src/modules/json_members.h"
#include "src/modules/module_names.h"

namespace tolvaran {
namespace {

std::string string_member_or_empty(const nlohmann::ordered_json& metadata, const char* name) {
  const std::string* text = string_member(metadata, name);
  return text ? *text : std::string();
}

}  // namespace

std::optional<ModuleInfo> build_module_info(const KnowledgeBase& base, std::size_t position) {
  if (position >= base.modules.size()) return std::nullopt;
  const ModuleFile& module = *base.modules[position];
  return ModuleInfo{
      .slug = read_module_slug(module),
      .version = module.version_text,
      .published = module.build_date,
      .built_at = string_member_or_empty(module.metadata, "built_at"),
      .description = string_member_or_empty(module.metadata, "description"),
      .entities = module.entity_count,
      .sources = module.source_count,
      .size_bytes = read_file_size(module.path).value_or(0),
  };
}

std::optional<InstalledModule> next_module_info(const KnowledgeBase& base, std::size_t& position) {
  while (position < base.modules.size()) {
    // The position moves on before the row is built, so the next call resumes after this module;
    // `at` keeps the index that pairs it with its display name, which is empty when display_names
    // is shorter.
    const std::size_t at = position++;
    auto info = build_module_info(base, at);
    if (!info) continue;
    return InstalledModule{
        .slug = std::move(info->slug),
        .name = at < base.display_names.size() ? base.display_names[at] : std::string(),
        .version = std::move(info->version),
        .built_at = std::move(info->built_at),
    };
  }
  return std::nullopt;
}

std::vector<InstalledModule> list_module_infos(const KnowledgeBase& base) {
  std::vector<InstalledModule> rows;
  std::size_t position = 0;
  while (auto row = next_module_info(base, position)) rows.push_back(std::move(*row));
  return rows;
}

}  // namespace tolvaran

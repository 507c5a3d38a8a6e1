#pragma once
// Descriptions of the loaded modules for listings.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "src/modules/knowledge_base.h"

namespace tolvaran {

struct ModuleInfo {
  std::string slug;
  std::string version;
  std::string published;
  std::string built_at;
  std::string description;
  std::uint64_t entities = 0;
  std::uint64_t sources = 0;
  std::uint64_t size_bytes = 0;
};

struct InstalledModule {
  std::string slug;
  std::string name;
  std::string version;
  std::string built_at;
};

std::optional<ModuleInfo> build_module_info(const KnowledgeBase& base, std::size_t position);
// The next InstalledModule from `position` on, passing over positions without a ModuleInfo.
std::optional<InstalledModule> next_module_info(const KnowledgeBase& base, std::size_t& position);
std::vector<InstalledModule> list_module_infos(const KnowledgeBase& base);

}  // namespace tolvaran

#pragma once
// Building a whole module image from a ModuleDescription.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/crypto/blake3.h"
#include "base/error.h"
#include "src/modules/module_key.h"
#include "tools/engine_kit/index/index_kit.h"
#include "tools/qem_writer/module_image.h"
#include "tools/qem_writer/module_description.h"

namespace tolvaran::writer {

struct BuiltModule {
  std::vector<std::uint8_t> image;
  std::array<std::uint8_t, 16> salt{};
  Key32 section_key{};
  std::vector<SectionPlacement> sections;           // directory order
  std::map<std::string, std::uint32_t> entity_ids;  // name -> entity id
  std::vector<std::uint32_t> fact_ids;              // input fact index -> fact id
  std::vector<std::string> vocabulary;              // word number n is vocabulary[n - 1]
  std::vector<std::uint8_t> dictionary;             // section 4 before enciphering
  std::optional<orvalin::kit::IndexFiles> index;    // the files of section 11 when built from the facts

  // The last directory entry with this id (the one the module reader uses), or null.
  const SectionPlacement* section(std::uint16_t id) const;
};

Result<BuiltModule> build_module(const ModuleDescription& description, const ModuleKey& key = default_module_key());

}  // namespace tolvaran::writer

#pragma once
// Small modules built with the module writer, written into a per-test folder.
#include <gtest/gtest.h>

#include <fstream>

#include "src/modules/module_file.h"
#include "tests/support/temp_folder.h"
#include "tools/qem_writer/module_builder.h"
#include "tools/qem_writer/signing_seed.h"

namespace tolvaran::testing {

inline Ed25519Seed development_seed() {
  return writer::read_seed_file(TOLVARAN_FIXTURES_DIR "/development-signing-key.hex").value();
}

// Three entities, a few facts with sources, two relations with surfaces.
inline writer::ModuleSpec herbs_spec() {
  writer::ModuleSpec spec;
  spec.metadata = R"({"module_slug": "herbs", "module_name": "Herbs", "built_at": "2026-01-02", "description": "Herbs."})";
  spec.relations = {{"TREATS_CONDITION", {"treats", "helps with"}}, {"CONTAINS", {"contains"}}};
  spec.entities = {"ginger", "nausea", "gingerol"};
  spec.aliases = {{"ginger root", "ginger"}};
  spec.sources = {{"Ginger review", " https://example.org/ginger "}, {"Notes", ""}};
  spec.facts = {
      {"ginger", "TREATS_CONDITION", "nausea", 0.8, 3, 0, "Ginger may ease nausea ."},
      {"ginger", "CONTAINS", "gingerol", 1.0, 0, 1, "Ginger contains gingerol ."},
      {"nausea", std::nullopt, std::nullopt, 0.0, 1, std::nullopt, "Nausea is common ."},
  };
  spec.header.version_major = 1;
  spec.header.version_minor = 2;
  spec.header.build_time = 1700000000;
  spec.header.display_time = 951782400;
  return spec;
}

inline std::vector<std::uint8_t> build_image(const writer::ModuleSpec& spec) {
  auto built = writer::build_module(spec);
  EXPECT_TRUE(built.has_value()) << (built ? "" : built.error().message);
  return built ? built->image : std::vector<std::uint8_t>{};
}

}  // namespace tolvaran::testing

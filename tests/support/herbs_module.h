#pragma once
// The small module that tests and fuzz seeds build with the module writer.
#include "tools/qem_writer/module_builder.h"

namespace tolvaran::testing {

// Three entities, a few facts with sources, two relations with surfaces.
inline writer::ModuleDescription herbs_description() {
  writer::ModuleDescription description;
  description.metadata = R"({"module_slug": "herbs", "module_name": "Herbs", "built_at": "2026-01-02", "description": "Herbs."})";
  description.relations = {{"TREATS_CONDITION", {"treats", "helps with"}}, {"CONTAINS", {"contains"}}};
  description.entities = {"ginger", "nausea", "gingerol"};
  description.aliases = {{"ginger root", "ginger"}};
  description.sources = {{"Ginger review", " https://example.org/ginger "}, {"Notes", ""}};
  description.facts = {
      {"ginger", "TREATS_CONDITION", "nausea", 0.8, 3, 0, "Ginger may ease nausea."},
      {"ginger", "CONTAINS", "gingerol", 1.0, 0, 1, "Ginger contains gingerol."},
      {"nausea", std::nullopt, std::nullopt, 0.0, 1, std::nullopt, "Nausea is common."},
  };
  description.header.version_major = 1;
  description.header.version_minor = 2;
  description.header.build_time = 1700000000;
  description.header.display_time = 951782400;
  return description;
}

}  // namespace tolvaran::testing

#pragma once
// A small module description shared by the writer's tests, with the ids the layout gives it.
#include <string>

#include "tools/qem_writer/module_description.h"

namespace tolvaran::testing {

// Entities in name order: curcumin 0, ginger 1, inflammation 2, nausea 3, turmeric 4, zinc 5.
// Facts by input index -> fact id: 0->3, 1->1, 2->0, 3->2, 4->4.
inline writer::ModuleDescription small_module() {
  writer::ModuleDescription description;
  description.metadata = R"({"module_slug":"tiny","module_name":"Tiny"})";
  description.relations = {{"TREATS", {"treats", "helps with"}}, {"CONTAINS", {"contains"}}};
  description.entities = {"zinc", "ginger"};  // the rest come from facts
  description.aliases = {{"zingiber officinale", "ginger"}, {"curcuma", "turmeric"}, {"zinc oxide", "zinc"}};
  description.sources = {{"Ginger review", "https://example.org/ginger"}, {"Spice handbook", ""}};
  description.facts = {
      {"turmeric", "CONTAINS", "curcumin", 1.0, 3, 1, "Turmeric contains curcumin."},
      {"ginger", "TREATS", "nausea", 0.5, 2, 0, "Ginger eases nausea."},
      {"curcumin", std::nullopt, std::nullopt, 0.0, 0, std::nullopt, "Curcumin is yellow."},
      {"ginger", "TREATS", "inflammation", 0.2, 255, 7, "Ginger calms inflammation , too."},
      {"turmeric", "TREATS", "inflammation", 0.8, 1, 1, "Turmeric eases inflammation."},
  };
  description.groups = {{"Ginger helps.", {1, 3}}};
  description.summaries = {{"t\x1Fginger\x1F" "does", R"({"s":[["Ginger eases nausea.",[1]]]})"},
                    {"p\x1Fginger\x1Fnausea", R"({"s":[]})"}};
  description.header.version_major = 1;
  description.header.version_minor = 2;
  description.header.version_patch = 3;
  description.header.build_time = 1740830400;
  description.header.display_time = 1740000000;
  return description;
}

}  // namespace tolvaran::testing
